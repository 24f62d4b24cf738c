/*
 * Tests the forwarder from its pure helpers up to whole child processes. Two tests feed literal
 * strings to the functions that split a command line and find where complete UTF-8 ends. Another
 * pushes a long text through a real pipe into a file. The fixture then points the process's
 * standard handles at files, so that a relayed program's streams can be read back and compared.
 */
#include "forwarder/forwarder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/windows/strings.h"
#include "support/windows_fixtures.h"

namespace tessaloon {
namespace {

using namespace forwarder;

// The result starts right after the program's name, separators included. A quoted name ends at its
// closing quote, so an argument glued to that quote is still an argument, and a quote that is not
// closed takes the whole line.
TEST(Forwarder, TheArgumentsAreWhatFollowsTheProgramsNameAsWritten) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"\"C:\\Program Files\\Tessaloon\\tessaloon.com\" --pause 1h", L" --pause 1h"},
      {L"tessaloon --status --json", L" --status --json"},
      {L"tessaloon\t--help", L"\t--help"},
      {L"\"tessaloon\"--open settings", L"--open settings"},
      {L"tessaloon  \"a b\"  c", L"  \"a b\"  c"},
      {L"tessaloon", L""},
      {L"\"tessaloon", L""},
      {L"", L""},
  };
  for (const auto& [command_line, arguments] : cases) {
    EXPECT_EQ(arguments_of(command_line), arguments) << command_line;
  }
  EXPECT_TRUE(names_no_option(L""));
  EXPECT_TRUE(names_no_option(L"  \t"));
  EXPECT_FALSE(names_no_option(L" --help"));
}

// The function returns how many leading bytes form whole characters. "ab" and three of an emoji's
// four bytes give 2, so those three wait for the fourth.
TEST(Forwarder, AUtf8SequenceCutAtTheEndIsHeldBack) {
  const std::string dash = "—";                  // three bytes
  const std::string emoji = "\xF0\x9F\x92\xA7";  // four bytes
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},
      {"abc", 3},
      {"П", 2},
      {"П" + std::string("П").substr(0, 1), 2},
      {dash, 3},
      {"a" + dash.substr(0, 1), 1},
      {"a" + dash.substr(0, 2), 1},
      {emoji, 4},
      {"ab" + emoji.substr(0, 3), 2},
      {emoji + "x", 5},
      // No lead byte to wait for: nothing is held.
      {"\x80\x80", 2},
  };
  // A failure prints the size, not the bytes, which may not be valid UTF-8.
  for (const auto& [bytes, complete] : cases) {
    EXPECT_EQ(complete_utf8_length(bytes), complete) << bytes.size();
  }
}

// Output that is not a console gets the bytes as they came, however the pipe cut them.
TEST(Forwarder, RelaysAPipeToAFileByteForByte) {
  test::TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "out.txt";
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "Строка " + std::to_string(i) + " — 💧\r\n";
  }
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  // The writer needs its own thread: a pipe holds a limited amount, and a write to a full one
  // blocks until somebody reads.
  std::thread writer([&] {
    // Seven bytes cut characters apart: the first piece holds three two-byte letters and half of
    // the fourth.
    for (std::size_t at = 0; at < text.size(); at += 7) {
      const std::string piece = text.substr(at, 7);
      DWORD written = 0;
      WriteFile(write_end, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr);
    }
    // Closing the write end is what tells the reader that the data is over.
    CloseHandle(write_end);
  });
  const HANDLE out =
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  relay(read_end, out);
  writer.join();
  // The file was opened with no sharing, so it has to be closed before the stream below can open
  // it.
  CloseHandle(out);
  CloseHandle(read_end);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// Standard output and error of this process lead to files while a run is relayed.
class RelayedRun : public testing::Test {
 protected:
  void SetUp() override {
    _out = open(out_file);
    _err = open(err_file);
    _saved_out = GetStdHandle(STD_OUTPUT_HANDLE);
    _saved_err = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, _out);
    SetStdHandle(STD_ERROR_HANDLE, _err);
  }
  // The old handles go back first, so the process never has closed handles as its standard ones.
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, _saved_out);
    SetStdHandle(STD_ERROR_HANDLE, _saved_err);
    CloseHandle(_out);
    CloseHandle(_err);
  }

  static std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Declared before the paths because their initializers use it.
  test::TemporaryFolder folder;
  std::filesystem::path out_file = folder.path() / "out.txt";
  std::filesystem::path err_file = folder.path() / "err.txt";

 private:
  // Sharing for reading lets contents() open the file while this handle is still open.
  static HANDLE open(const std::filesystem::path& file) {
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                       nullptr);
  }

  HANDLE _out = nullptr;
  HANDLE _err = nullptr;
  HANDLE _saved_out = nullptr;
  HANDLE _saved_err = nullptr;
};

TEST_F(RelayedRun, GivesTheProgramsOwnStatusAndBothOfItsStreams) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0U);
  const std::filesystem::path cmd = std::filesystem::path(system) / L"cmd.exe";
  // No space stands before each & because echo would print it too.
  EXPECT_EQ(run_relayed(cmd, L" /c echo out& echo err>&2& exit /b 7"), 7U);
  EXPECT_EQ(contents(out_file), "out\r\n");
  EXPECT_EQ(contents(err_file), "err\r\n");
}

TEST_F(RelayedRun, AProgramThatIsNotThereIsNamedInTheFailure) {
  const std::filesystem::path missing = folder.path() / L"нет.exe";
  try {
    run_relayed(missing, L" --help");
    FAIL() << "ran a program that is not there";
  } catch (const std::runtime_error& failure) {
    // rfind with position 0 tests only the start: the message must begin with the path in UTF-8.
    EXPECT_EQ(std::string(failure.what()).rfind(platform::to_utf8(missing.wstring()), 0), 0U)
        << failure.what();
  }
}

}  // namespace
}  // namespace tessaloon

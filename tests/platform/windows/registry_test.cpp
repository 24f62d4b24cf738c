/*
 * Runs the registry and autostart code against the current user's real Run key, so each fixture
 * clears or saves what it touches and restores it afterwards. Results are read back through a
 * separate helper or the raw Windows API, not through the code under test. One fixture removes the
 * whole key to reach the failure paths.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windows/strings.h"
#include "settings/autostart.h"
#include "support/windows_fixtures.h"

namespace tessaloon {
namespace {

using test::read_registry_value;

const std::wstring RUN = platform::to_wide(platform::RUN_KEY);
// A name of its own keeps these tests away from real autostart entries, and its Cyrillic letters
// put the conversion to wide text to the test.
constexpr char TEST_VALUE[] = "Tessaloon тест";
const std::wstring WIDE_TEST_VALUE = platform::to_wide(TEST_VALUE);

std::string quoted_executable() {
  // The UTF-8 bytes are copied one by one into a plain string, because char8_t text does not
  // convert to it implicitly.
  const std::u8string path = platform::executable_path().u8string();
  return "\"" + std::string(path.begin(), path.end()) + "\"";
}

// The size of a value's data as stored, which RegGetValueW would pad with a terminator.
std::size_t stored_bytes(const std::wstring& name) {
  HKEY key = nullptr;
  DWORD bytes = 0;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    // With no data buffer the call only reports the size in bytes. If the key cannot be opened,
    // the result stays 0.
    RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &bytes);
    RegCloseKey(key);
  }
  return bytes;
}

class RunKeyTest : public testing::Test {
 protected:
  // The result is ignored on purpose: the value is normally absent, and a leftover from an aborted
  // run is removed.
  void SetUp() override {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN.c_str(), WIDE_TEST_VALUE.c_str());
  }
  void TearDown() override { SetUp(); }
};

TEST_F(RunKeyTest, SettingTwiceLeavesOneStringWithTheSameData) {
  const std::string data = quoted_executable();
  platform::open_run_key()->set_string(TEST_VALUE, data);
  platform::open_run_key()->set_string(TEST_VALUE, data);

  const auto value = read_registry_value(HKEY_CURRENT_USER, RUN, WIDE_TEST_VALUE);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value->text, platform::to_wide(data));
  EXPECT_EQ(value->text.front(), L'"');
  EXPECT_EQ(value->text.back(), L'"');
  // The stored size counts bytes and includes the terminating null, hence one more character than
  // the text, times the size of wchar_t.
  EXPECT_EQ(stored_bytes(WIDE_TEST_VALUE), (value->text.size() + 1) * sizeof(wchar_t))
      << "the data ends with its terminator";
}

TEST_F(RunKeyTest, ReplacesAValueOfAnotherType) {
  // A number is planted first, so the write has to change the type as well as the data.
  const DWORD number = 7;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RUN.c_str(), WIDE_TEST_VALUE.c_str(), REG_DWORD,
                            &number, sizeof number),
            ERROR_SUCCESS);
  platform::open_run_key()->set_string(TEST_VALUE, "\"C:\\Программы\\tessaloon.exe\"");

  const auto value = read_registry_value(HKEY_CURRENT_USER, RUN, WIDE_TEST_VALUE);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value->text, L"\"C:\\Программы\\tessaloon.exe\"");
}

TEST_F(RunKeyTest, DeletesAndAMissingValueIsNoFailure) {
  platform::open_run_key()->set_string(TEST_VALUE, quoted_executable());
  platform::open_run_key()->delete_value(TEST_VALUE);
  EXPECT_FALSE(read_registry_value(HKEY_CURRENT_USER, RUN, WIDE_TEST_VALUE).has_value());
  // The second deletion meets a value that is already gone, which must pass silently.
  EXPECT_NO_THROW(platform::open_run_key()->delete_value(TEST_VALUE));
}

// Takes the Run key away for one test and puts it back, values and all.
class MissingRunKeyTest : public testing::Test {
 protected:
  // Type and data are kept as raw bytes, so a value that is not a string also survives the round
  // trip.
  struct Value {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
  };

  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, RUN.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // Enumeration runs until the first call that does not succeed, normally the one past the last
    // value. Nothing is deleted inside the loop, so the indexes stay valid.
    for (DWORD index = 0;; ++index) {
      wchar_t name[16384];
      // This is both input and output: the buffer's capacity goes in, the name's length without
      // its terminator comes out. It is therefore set again on every pass.
      DWORD name_length = 16384;
      DWORD type = 0;
      DWORD bytes = 0;
      if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, nullptr, &bytes) !=
          ERROR_SUCCESS) {
        break;
      }
      Value value{std::wstring(name, name_length), type, std::vector<BYTE>(bytes)};
      // The enumeration gave only the size, so the data is fetched by name into a buffer of
      // exactly that many bytes.
      RegQueryValueExW(key, value.name.c_str(), nullptr, nullptr, value.data.data(), &bytes);
      _saved.push_back(std::move(value));
    }
    RegCloseKey(key);
    // The key goes only after its values have been copied and the handle closed.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, RUN.c_str()), ERROR_SUCCESS);
  }

  void TearDown() override {
    HKEY key = nullptr;
    // Creating also opens a key that already exists, so this works whether or not the test brought
    // the key back.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RUN.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (const Value& value : _saved) {
      RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                     static_cast<DWORD>(value.data.size()));
    }
    RegCloseKey(key);
  }

  // Opens without creating, so the check cannot itself bring the key into being.
  static bool run_key_exists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

 private:
  std::vector<Value> _saved;
};

TEST_F(MissingRunKeyTest, OpeningFailsWithTheSystemsMessageAndCreatesNothing) {
  try {
    platform::open_run_key();
    // Reached only if opening did not throw. The message must then name both the key and the
    // system's reason.
    FAIL() << "opened a key that is not there";
  } catch (const std::runtime_error& failure) {
    const std::string what = failure.what();
    EXPECT_NE(what.find("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), std::string::npos)
        << what;
    EXPECT_NE(what.find(platform::system_message(ERROR_FILE_NOT_FOUND)), std::string::npos) << what;
  }
  EXPECT_FALSE(run_key_exists());
}

// set_autostart on the real registry; the user's own "Tessaloon" value is put back afterwards.
class AutostartOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    // The value is read before it is deleted; an empty optional records that the user had none,
    // and then nothing is put back.
    _saved = read_registry_value(HKEY_CURRENT_USER, RUN, L"Tessaloon");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN.c_str(), L"Tessaloon");
  }
  void TearDown() override {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN.c_str(), L"Tessaloon");
    if (_saved) {
      // The original type is reused, and one character is added to the length so the terminator is
      // stored too.
      RegSetKeyValueW(HKEY_CURRENT_USER, RUN.c_str(), L"Tessaloon", _saved->type,
                      _saved->text.c_str(),
                      static_cast<DWORD>((_saved->text.size() + 1) * sizeof(wchar_t)));
    }
  }

  // Returns what set_autostart printed, which is empty on success. The capture has to be ended
  // before another one can start.
  static std::string autostart_output(bool enabled) {
    testing::internal::CaptureStdout();
    set_autostart(enabled, "Tessaloon");
    return testing::internal::GetCapturedStdout();
  }

 private:
  std::optional<test::RegistryValue> _saved;
};

TEST_F(AutostartOnWindows, OnTwiceLeavesTheQuotedProgramPathAndOffRemovesIt) {
  EXPECT_EQ(autostart_output(true), "");
  EXPECT_EQ(autostart_output(true), "");
  const auto value = read_registry_value(HKEY_CURRENT_USER, RUN, L"Tessaloon");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  // The quotes keep a path with spaces together as one program name when Windows runs the command
  // line.
  EXPECT_EQ(value->text, L"\"" + platform::executable_path().wstring() + L"\"");

  EXPECT_EQ(autostart_output(false), "");
  EXPECT_FALSE(read_registry_value(HKEY_CURRENT_USER, RUN, L"Tessaloon").has_value());
  EXPECT_EQ(autostart_output(false), "");  // already absent: no error line
}

// Task Manager's "Startup" tab switches a Run value off with an odd first byte of its own value.
TEST_F(AutostartOnWindows, TheSwitchFollowsTheRunValueAndTheStartUpManager) {
  const std::wstring approved = platform::to_wide(platform::STARTUP_APPROVED_KEY);
  EXPECT_FALSE(autostart_enabled("Tessaloon"));
  autostart_output(true);
  EXPECT_TRUE(autostart_enabled("Tessaloon"));
  // Only the first byte is given; the language sets the other eleven to zero.
  const BYTE switched_off[12] = {0x03};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, approved.c_str(), L"Tessaloon", REG_BINARY,
                            switched_off, sizeof switched_off),
            ERROR_SUCCESS);
  EXPECT_FALSE(autostart_enabled("Tessaloon"));
  // The Run value is already there at this point, so this call has to clear the manager's mark and
  // not merely write the path again.
  autostart_output(true);
  EXPECT_TRUE(autostart_enabled("Tessaloon")) << "switching on forgets the manager's off";
  // sizeof of the wide literal is in bytes and includes its terminator, as the call expects.
  RegSetKeyValueW(HKEY_CURRENT_USER, RUN.c_str(), L"Tessaloon", REG_SZ, L"\"C:\\x.exe\"",
                  sizeof L"\"C:\\x.exe\"");
  EXPECT_FALSE(autostart_enabled("Tessaloon")) << "a value naming another program";
}

TEST_F(MissingRunKeyTest, AutostartWritesTheErrorLineAndCreatesNothing) {
  testing::internal::CaptureStdout();
  set_autostart(true, "Tessaloon");
  const std::string out = testing::internal::GetCapturedStdout();
  // A search from the end limited to position 0 matches only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(out.rfind("Autostart error: ", 0), 0u) << out;
  // Exactly one newline means that the failure is reported once, on a single line, and no
  // exception leaves set_autostart.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_FALSE(run_key_exists());
}

}  // namespace
}  // namespace tessaloon

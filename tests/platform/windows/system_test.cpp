/*
 * Checks the Windows side of paths, environment values and console output, above all with Cyrillic
 * names that a narrow code page could spoil. The path tests point environment variables at
 * temporary folders for their own scope, then ask the program where its files belong. The console
 * test starts this same executable again with a mode in its environment; the child sees the mode
 * during static initialisation, prints one line and exits before it can run tests. The parent then
 * compares the redirected bytes.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>

#include "paths.h"
#include "platform/system.h"
#include "platform/windows/system.h"
#include "settings/config.h"
#include "support/files.h"
#include "support/windows_fixtures.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using test::ScopedWideEnvironment;
using test::TemporaryFolder;

constexpr wchar_t CHILD_MODE[] = L"TESSALOON_TEST_CHILD_MODE";
constexpr char CONSOLE_LINE[] = "[Пора размяться!] 🙆 Наклоны головы";

// A copy of this program started by the tests below does its one job here and ends before any
// test runs.
const bool child_served = [] {
  const wchar_t* mode = _wgetenv(CHILD_MODE);
  // No mode in the environment means an ordinary test run, so the initialiser only returns and the
  // tests follow.
  if (mode == nullptr) {
    return false;
  }
  if (std::wcscmp(mode, L"console") == 0) {
    platform::init_console();
    std::cout << CONSOLE_LINE << std::endl;
    std::exit(0);
  }
  // An unknown mode must end the child too; going on would run the whole test program inside it.
  std::exit(2);
}();

// Runs program in the given child mode with its standard output going to output; gives its exit
// status.
DWORD run_child(const fs::path& program, const wchar_t* mode, const fs::path& output) {
  // CreateProcessW below is given no environment block, so the child inherits this process's
  // variables; the mode must be set before it starts.
  const ScopedWideEnvironment child_mode(CHILD_MODE, mode);
  // TRUE makes the file's handle inheritable. The child can write to it only if CreateProcessW is
  // also told to pass handles on, as it is below.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  // The quotes keep a path with spaces in one argument. The string is not const because
  // CreateProcessW may write into the buffer it gets.
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  // The child holds its own inherited handle, so the parent's can go as soon as the start has been
  // tried.
  CloseHandle(out);
  EXPECT_TRUE(started) << "error " << GetLastError();
  if (!started) {
    return 1;
  }
  // If the child is still running after a minute, its exit code reads as STILL_ACTIVE, 259, so the
  // caller's comparison with 0 fails.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

bool folder_exists(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A failed query returns a value with all bits set, the directory bit among them, so it has to
  // be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(WinEnvironment, ValuesComeFromWideStrings) {
  const std::wstring value = L"C:\\users\\Пользователь\\AppData\\Roaming";
  const ScopedWideEnvironment set(L"TESSALOON_TEST_VALUE", value);
  EXPECT_EQ(platform::environment_path("TESSALOON_TEST_VALUE").wstring(), value);

  const ScopedWideEnvironment unset(L"TESSALOON_TEST_VALUE", std::nullopt);
  EXPECT_TRUE(platform::environment_path("TESSALOON_TEST_VALUE").empty());
}

TEST(WinEnvironment, HomeIsTheProfileFolder) {
  {
    const ScopedWideEnvironment profile(L"USERPROFILE", L"C:\\users\\Пользователь");
    EXPECT_EQ(platform::home_dir().wstring(), L"C:\\users\\Пользователь");
  }
  // Even without the variable the answer must be a real, absolute folder, not an empty path.
  const ScopedWideEnvironment no_profile(L"USERPROFILE", std::nullopt);
  const fs::path home = platform::home_dir();
  EXPECT_TRUE(home.is_absolute()) << home;
  EXPECT_TRUE(folder_exists(home)) << home;
}

TEST(WinPaths, SettingsFolderUnderACyrillicAppData) {
  const TemporaryFolder temporary;
  const fs::path appdata = temporary.path() / L"users" / L"Пользователь" / L"AppData" / L"Roaming";
  const ScopedWideEnvironment set(L"APPDATA", appdata.wstring());

  // The test creates none of the folders from users downwards, so the call has to make the whole
  // chain.
  const fs::path dir = get_config_dir();
  EXPECT_EQ(dir, appdata / L"Tessaloon");
  EXPECT_TRUE(folder_exists(dir));
  EXPECT_EQ(get_config_dir(), dir);  // already there: no error
}

TEST(WinPaths, SettingsRoundTripUnderACyrillicAppData) {
  const TemporaryFolder temporary;
  const fs::path appdata = temporary.path() / L"users" / L"Пользователь" / L"AppData" / L"Roaming";
  const ScopedWideEnvironment set(L"APPDATA", appdata.wstring());
  const fs::path file = find_locations().config_file;
  ASSERT_EQ(file, appdata / L"Tessaloon" / L"config.json");

  // Nothing has been saved here yet, so loading must give usable settings even without a file.
  Config cfg = load_config(file);
  cfg["paused"] = true;
  cfg["intervals_min"]["eye"] = 25;
  save_config(cfg, file);
  // Asking Windows by the wide name shows that the file has its Cyrillic path; a load and a save
  // that spoiled the name alike would still agree with each other.
  EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(load_config(file), cfg);
}

TEST(WinPaths, SettingsFolderUnderTheProfileWithoutAppData) {
  const TemporaryFolder temporary;
  const fs::path profile = temporary.path() / L"Пользователь";
  const ScopedWideEnvironment no_appdata(L"APPDATA", std::nullopt);
  const ScopedWideEnvironment set_profile(L"USERPROFILE", profile.wstring());

  EXPECT_EQ(get_config_dir(), profile / L"Tessaloon");
  EXPECT_TRUE(folder_exists(profile / L"Tessaloon"));
}

TEST(WinPaths, ResourcesLieBesideTheExecutable) {
  const fs::path program = platform::executable_path();
  EXPECT_EQ(program.filename(), L"win_system_test.exe");
  EXPECT_TRUE(program.is_absolute());
  EXPECT_EQ(resource_path(fs::path(L"assets") / L"icon.ico"),
            program.parent_path() / L"assets" / L"icon.ico");
}

TEST(WinExecutablePath, BufferGrowsUntilThePathFits) {
  const std::size_t length = platform::executable_path().native().size();
  // Capacity 1 needs several enlargements. At length the characters fit but not the terminating
  // null, so the buffer must still grow; length + 1 is the first that suffices.
  for (const std::size_t capacity : {std::size_t{1}, length - 1, length, length + 1}) {
    EXPECT_EQ(platform::module_file_name(nullptr, capacity), platform::executable_path())
        << "starting with " << capacity;
  }
}

TEST(WinConsole, RedirectedOutputStaysAndIsUtf8) {
  const TemporaryFolder temporary;
  const fs::path output = temporary.path() / L"out.txt";
  ASSERT_EQ(run_child(platform::executable_path(), L"console", output), 0u);
  // The text must arrive as the same UTF-8 bytes; standard output in text mode turns the newline
  // of std::endl into a carriage return and a line feed.
  EXPECT_EQ(test::read_bytes(output), std::string(CONSOLE_LINE) + "\r\n");
}

}  // namespace
}  // namespace tessaloon

/*
 * Runs the adding and removing of a folder in the user's Path against the real registry value
 * under HKEY_CURRENT_USER. The fixture saves that value as raw bytes, deletes it so that a test
 * begins with no Path, and writes it back afterwards. Meanwhile a window on the test's own thread
 * collects the broadcast texts, so a test can check how often a change was announced as well as
 * the stored type and text.
 */
#include "platform/user_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/windows_fixtures.h"

namespace tessaloon {
namespace {

using test::read_registry_value;

const std::wstring ENVIRONMENT = L"Environment";
const std::wstring FOLDER = L"C:\\Users\\Иван\\AppData\\Local\\Programs\\Tessaloon";

// A Path longer than the 1,024 characters an NSIS string holds, with a variable in it.
std::wstring long_path() {
  std::wstring path = L"%USERPROFILE%\\AppData\\Local\\Microsoft\\WindowsApps";
  while (path.size() < 3000) {
    // The length so far makes each entry distinct: the first is 49 characters in, so it ends in
    // 49. A lost or reordered entry therefore shows in the comparison.
    path += L";C:\\Инструменты\\" + std::to_wstring(path.size());
  }
  return path;
}

void store_path(DWORD type, const std::wstring& text) {
  // The size is in bytes and counts the terminating null: C:\bin is 6 characters, so 14 bytes.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), L"Path", type, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

std::optional<test::RegistryValue> stored_path() {
  return read_registry_value(HKEY_CURRENT_USER, ENVIRONMENT, L"Path");
}

// The user's Path, raw, put back after each test; and the WM_SETTINGCHANGE texts a top-level
// window of this thread received meanwhile.
class UserPathTest : public testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), 0, nullptr, 0, KEY_READ,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD bytes = 0;
    // The first query, without a buffer, only yields the type and size; the second fetches the
    // bytes. With no Path stored, _saved stays empty and TearDown writes nothing back.
    if (RegQueryValueExW(key, L"Path", nullptr, &_type, nullptr, &bytes) == ERROR_SUCCESS) {
      _saved.emplace(bytes);
      RegQueryValueExW(key, L"Path", nullptr, &_type, _saved->data(), &bytes);
    }
    RegCloseKey(key);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), L"Path");

    WNDCLASSW window_class{};
    window_class.lpfnWndProc = record_setting_change;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TessaloonUserPathTest";
    // Later tests in the same process find the class already registered; the call then fails
    // harmlessly and the window still gets created.
    RegisterClassW(&window_class);
    // It has to be top-level, without a parent, because broadcasts do not reach message-only
    // windows.
    _window = CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 1, 1,
                              nullptr, nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(_window, nullptr);
    _announced.clear();
  }

  void TearDown() override {
    DestroyWindow(_window);
    // Deleting first matters when there was no Path before the test: otherwise the test's own
    // value would stay.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), L"Path");
    if (_saved) {
      RegSetKeyValueW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), L"Path", _type, _saved->data(),
                      static_cast<DWORD>(_saved->size()));
    }
  }

  // A broadcast sent from this thread reaches its own windows at once.
  static LRESULT CALLBACK record_setting_change(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
    if (message == WM_SETTINGCHANGE && lparam != 0) {
      // The text is copied here because the pointer is only good while the message is handled.
      _announced.emplace_back(reinterpret_cast<const wchar_t*>(lparam));
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // Static because the window procedure has no fixture object; SetUp must therefore empty it
  // between tests.
  static inline std::vector<std::wstring> _announced;

 private:
  DWORD _type = 0;
  std::optional<std::vector<BYTE>> _saved;
  HWND _window = nullptr;
};

TEST_F(UserPathTest, ALongPathKeepsEveryEntryAndItsVariablesUnexpanded) {
  store_path(REG_EXPAND_SZ, long_path());
  platform::add_to_user_path(FOLDER);
  auto value = stored_path();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(value->text, long_path() + L";" + FOLDER);
  EXPECT_EQ(_announced, std::vector<std::wstring>{L"Environment"});

  // A trailing backslash still names the same folder, so nothing is written or announced.
  platform::add_to_user_path(FOLDER + L"\\");
  EXPECT_EQ(stored_path()->text, long_path() + L";" + FOLDER) << "added twice";
  EXPECT_EQ(_announced.size(), 1U) << "an unchanged Path was announced";

  platform::remove_from_user_path(FOLDER);
  value = stored_path();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(value->text, long_path());
  EXPECT_EQ(_announced.size(), 2U);
}

TEST_F(UserPathTest, APlainStringPathBecomesExpandableAndAMissingOneComesAndGoes) {
  store_path(REG_SZ, L"C:\\bin");
  platform::add_to_user_path(FOLDER);
  EXPECT_EQ(stored_path()->type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(stored_path()->text, L"C:\\bin;" + FOLDER);

  RegDeleteKeyValueW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), L"Path");
  platform::add_to_user_path(FOLDER);
  EXPECT_EQ(stored_path()->text, FOLDER);
  platform::remove_from_user_path(FOLDER);
  // Removing the only entry deletes the value itself.
  EXPECT_FALSE(stored_path().has_value()) << "an empty Path was left";
}

TEST_F(UserPathTest, APathThatIsNotTextIsLeftAsItIs) {
  const DWORD number = 7;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, ENVIRONMENT.c_str(), L"Path", REG_DWORD, &number,
                            sizeof number),
            ERROR_SUCCESS);
  EXPECT_THROW(platform::add_to_user_path(FOLDER), std::runtime_error);
  EXPECT_EQ(stored_path()->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_TRUE(_announced.empty());
}

}  // namespace
}  // namespace tessaloon

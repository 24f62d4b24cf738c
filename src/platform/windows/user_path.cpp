#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/user_path.h"
#include "platform/windows/registry_key.h"
#include "platform/windows/strings.h"

namespace tessaloon::platform {

const bool KEEPS_USER_PATH = true;

namespace {

constexpr wchar_t ENVIRONMENT_KEY[] = L"Environment";
constexpr wchar_t PATH_VALUE[] = L"Path";

std::wstring text_of(const RegistryKey::Value& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) {
    throw std::runtime_error("HKEY_CURRENT_USER\\Environment\\Path is not text");
  }
  std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

// Running programs, Explorer first, read the user's variables again on this message; a console
// started by Explorer from then on has the new Path.
void announce_environment_change() {
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(ENVIRONMENT_KEY), SMTO_ABORTIFHUNG, 1000, nullptr);
}

// Read unexpanded and written back as REG_EXPAND_SZ, so the user's %VARIABLES% keep working.
void change_user_path(const std::function<std::wstring(std::wstring_view)>& change) {
  RegistryKey key =
      RegistryKey::create(HKEY_CURRENT_USER, ENVIRONMENT_KEY, KEY_QUERY_VALUE | KEY_SET_VALUE);
  const std::optional<RegistryKey::Value> stored = key.get_value(PATH_VALUE);
  const std::wstring path = stored ? text_of(*stored) : std::wstring();
  const std::wstring changed = change(path);
  if (changed == path) {
    return;
  }
  if (changed.empty()) {
    key.delete_value(PATH_VALUE);
  } else {
    key.set_string(PATH_VALUE, changed, REG_EXPAND_SZ);
  }
  announce_environment_change();
}

}  // namespace

void add_to_user_path(const std::filesystem::path& folder) {
  change_user_path([&](std::wstring_view path) { return path_with_entry(path, folder.wstring()); });
}

void remove_from_user_path(const std::filesystem::path& folder) {
  change_user_path(
      [&](std::wstring_view path) { return path_without_entry(path, folder.wstring()); });
}

}  // namespace tessaloon::platform

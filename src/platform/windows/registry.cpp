/*
 * Gives access to the current user's run key, turning UTF-8 names and texts into wide strings for
 * RegistryKey and back. The run key stays open as long as the object lives, while the separate key
 * with the user's startup choices is opened anew for each question or change and may be absent.
 */
#include <cstring>
#include <utility>

#include "platform/registry.h"
#include "platform/windows/registry_key.h"
#include "platform/windows/strings.h"

namespace tessaloon::platform {

const bool RUN_KEY_STARTS_PROGRAMS = true;

namespace {

class WinRunKey final : public RunKey {
 public:
  explicit WinRunKey(RegistryKey key) : _key(std::move(key)) {}

  void set_string(std::string_view name, std::string_view utf8_data) override {
    _key.set_string(to_wide(name), to_wide(utf8_data));
  }

  void delete_value(std::string_view name) override { _key.delete_value(to_wide(name)); }

  std::optional<std::string> get_string(std::string_view name) override {
    const std::optional<RegistryKey::Value> value = _key.get_value(to_wide(name));
    // A value of another type, REG_EXPAND_SZ included, counts as absent.
    if (!value || value->type != REG_SZ) {
      return std::nullopt;
    }
    // The data is raw bytes; the division drops an odd last one, so 7 bytes give 3 characters.
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    // The stored terminator, when there is one, is no part of the text.
    return to_utf8(text.substr(0, text.find(L'\0')));
  }

  // The manager's value starts with an even byte for "on" and an odd one for "off".
  bool switched_off_at_startup(std::string_view name) override {
    const std::optional<RegistryKey> approved = open_startup_approved(KEY_QUERY_VALUE);
    const std::optional<RegistryKey::Value> value =
        approved ? approved->get_value(to_wide(name)) : std::nullopt;
    // A missing key, a missing value, or one that is empty or not binary counts as not switched
    // off.
    return value && value->type == REG_BINARY && !value->data.empty() &&
           (value->data.front() & 1) != 0;
  }

  // With the value gone, switched_off_at_startup answers false; without the key there is nothing
  // to clear.
  void clear_startup_choice(std::string_view name) override {
    if (std::optional<RegistryKey> approved = open_startup_approved(KEY_SET_VALUE)) {
      approved->delete_value(to_wide(name));
    }
  }

 private:
  static std::optional<RegistryKey> open_startup_approved(REGSAM access) {
    return RegistryKey::open_if_present(HKEY_CURRENT_USER, to_wide(STARTUP_APPROVED_KEY), access);
  }

  RegistryKey _key;
};

}  // namespace

std::unique_ptr<RunKey> open_run_key() {
  return std::make_unique<WinRunKey>(
      RegistryKey::open(HKEY_CURRENT_USER, to_wide(RUN_KEY), KEY_QUERY_VALUE | KEY_SET_VALUE));
}

}  // namespace tessaloon::platform

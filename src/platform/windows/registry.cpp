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

 private:
  RegistryKey _key;
};

}  // namespace

std::unique_ptr<RunKey> open_run_key() {
  return std::make_unique<WinRunKey>(
      RegistryKey::open(HKEY_CURRENT_USER, to_wide(RUN_KEY), KEY_SET_VALUE));
}

}  // namespace tessaloon::platform

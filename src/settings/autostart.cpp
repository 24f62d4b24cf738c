#include "settings/autostart.h"

#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/system.h"
#include "settings/xdg_autostart.h"

namespace tessaloon {

namespace {

std::string quoted_utf8(const std::filesystem::path& file) {
  const std::u8string utf8 = file.u8string();
  return "\"" + std::string(utf8.begin(), utf8.end()) + "\"";
}

// Runs attempt; a failure becomes the error line on out and the reason given back.
std::optional<std::string> reported(std::ostream& out, const std::function<void()>& attempt) {
  return platform::failure_reported(out, "Autostart error", attempt);
}

}  // namespace

std::optional<std::string> set_autostart(bool enabled, std::string_view value_name) {
  if (!platform::RUN_KEY_STARTS_PROGRAMS) {
    return set_xdg_autostart(
        enabled,
        xdg_autostart_dir(platform::environment_path("XDG_CONFIG_HOME"), platform::home_dir()),
        platform::executable_path, std::cout);
  }
  return set_autostart(enabled, value_name, platform::open_run_key, platform::executable_path,
                       std::cout);
}

std::optional<std::string> set_autostart(bool enabled, std::string_view value_name,
                                         const RunKeyOpener& open_key,
                                         const ExecutablePath& executable, std::ostream& out) {
  return reported(out, [&] {
    const std::unique_ptr<platform::RunKey> key = open_key();
    if (!key) {
      return;
    }
    if (enabled) {
      key->set_string(value_name, quoted_utf8(executable()));
    } else {
      key->delete_value(value_name);
    }
  });
}

std::optional<std::string> set_xdg_autostart(bool enabled,
                                             const std::filesystem::path& autostart_dir,
                                             const ExecutablePath& executable, std::ostream& out) {
  return reported(out, [&] { write_xdg_autostart(enabled, autostart_dir, executable()); });
}

}  // namespace tessaloon

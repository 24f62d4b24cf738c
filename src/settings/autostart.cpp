#include "settings/autostart.h"

#include <exception>
#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/system.h"

namespace tessaloon {

namespace {

std::string quoted_utf8(const std::filesystem::path& file) {
  const std::u8string utf8 = file.u8string();
  return "\"" + std::string(utf8.begin(), utf8.end()) + "\"";
}

}  // namespace

void set_autostart(bool enabled, std::string_view value_name) {
  set_autostart(enabled, value_name, platform::open_run_key, platform::executable_path, std::cout);
}

void set_autostart(bool enabled, std::string_view value_name, const RunKeyOpener& open_key,
                   const ExecutablePath& executable, std::ostream& out) {
  try {
    const std::unique_ptr<platform::RunKey> key = open_key();
    if (!key) {
      return;
    }
    if (enabled) {
      key->set_string(value_name, quoted_utf8(executable()));
    } else {
      key->delete_value(value_name);
    }
  } catch (const std::exception& failure) {
    platform::write_lines(out, std::string("Autostart error: ") + failure.what() + "\n");
  } catch (...) {
    platform::write_lines(out, "Autostart error: unknown failure\n");
  }
}

}  // namespace tessaloon

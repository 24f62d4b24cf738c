/*
 * Tells whether the program starts at login and switches that on or off, through a Run key where
 * the platform starts programs from one and an XDG autostart entry elsewhere. The overloads
 * without sources choose between the two and hand over the real key, executable path and
 * std::cout. The others do their work inside reported(), so a failure there becomes an error line,
 * and for the setters a returned reason, instead of an exception.
 */
#include "settings/autostart.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/system.h"
#include "settings/xdg_autostart.h"

namespace tessaloon {

namespace {

// The bytes are copied one by one because a u8string does not convert to std::string. The quotes
// keep a path with spaces together when the value is run as a command.
std::string quoted_utf8(const std::filesystem::path& file) {
  const std::u8string utf8 = file.u8string();
  return "\"" + std::string(utf8.begin(), utf8.end()) + "\"";
}

// Runs attempt; a failure becomes the error line on out and the reason given back.
std::optional<std::string> reported(std::ostream& out, const std::function<void()>& attempt) {
  return platform::failure_reported(out, "Autostart error", attempt);
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Given both ends, equal finds texts of different length unequal. The casts matter for UTF-8
  // bytes above 127: as negative chars they would be undefined input to tolower.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Whether a Run value's data starts the executable: its path, quoted or not (Windows paths are
// the same in any case).
bool starts_executable(std::string_view data, const std::filesystem::path& executable) {
  const std::string quoted = quoted_utf8(executable);
  // The whole value must match, so a path followed by arguments does not count. The second test
  // drops the quotes: a quoted text of 10 characters is compared by the 8 inside.
  return same_ignoring_ascii_case(data, quoted) ||
         same_ignoring_ascii_case(data, std::string_view(quoted).substr(1, quoted.size() - 2));
}

std::filesystem::path user_autostart_dir() {
  return xdg_autostart_dir(platform::environment_path("XDG_CONFIG_HOME"), platform::home_dir());
}

}  // namespace

bool autostart_enabled(std::string_view value_name) {
  if (!platform::RUN_KEY_STARTS_PROGRAMS) {
    return xdg_autostart_enabled(user_autostart_dir(), platform::executable_path, std::cout);
  }
  return autostart_enabled(value_name, platform::open_run_key, platform::executable_path,
                           std::cout);
}

bool autostart_enabled(std::string_view value_name, const RunKeyOpener& open_key,
                       const ExecutablePath& executable, std::ostream& out) {
  // Keeps this value when the attempt throws, so a failed reading is told as off.
  bool enabled = false;
  reported(out, [&] {
    const std::unique_ptr<platform::RunKey> key = open_key();
    const std::optional<std::string> data = key ? key->get_string(value_name) : std::nullopt;
    // data is present only when key is, so the order of the tests keeps a null key from being
    // used. A matching value still counts as off when it was switched off at startup.
    enabled =
        data && starts_executable(*data, executable()) && !key->switched_off_at_startup(value_name);
  });
  return enabled;
}

bool xdg_autostart_enabled(const std::filesystem::path& autostart_dir,
                           const ExecutablePath& executable, std::ostream& out) {
  bool enabled = false;
  reported(out, [&] { enabled = xdg_autostart_starts(autostart_dir, executable()); });
  return enabled;
}

std::optional<std::string> set_autostart(bool enabled, std::string_view value_name) {
  if (!platform::RUN_KEY_STARTS_PROGRAMS) {
    return set_xdg_autostart(enabled, user_autostart_dir(), platform::executable_path, std::cout);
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
      // The path is found before anything is written, so a failed lookup leaves the old value in
      // place.
      key->set_string(value_name, quoted_utf8(executable()));
      // An earlier switch-off would otherwise outlast the new value, and autostart_enabled() would
      // go on answering false.
      key->clear_startup_choice(value_name);
    } else {
      key->delete_value(value_name);
    }
  });
}

std::optional<std::string> set_xdg_autostart(bool enabled,
                                             const std::filesystem::path& autostart_dir,
                                             const ExecutablePath& executable, std::ostream& out) {
  // executable() is called inside the attempt, when switching off too, so its failure is also
  // reported.
  return reported(out, [&] { write_xdg_autostart(enabled, autostart_dir, executable()); });
}

}  // namespace tessaloon

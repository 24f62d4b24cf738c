#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tessaloon {

// Makes the program start at the user's log-on, or no longer: on Windows the per-user Run value
// value_name (its data the quoted path of the running executable; on, it also forgets a start-up
// manager's "off"), elsewhere the XDG autostart
// entry in $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset). Never throws: a
// failure is one line "Autostart error: ..." on standard output, and its reason is returned.
std::optional<std::string> set_autostart(bool enabled, std::string_view value_name);

// Whether the system starts this very program at the user's log-on: on Windows the Run value
// value_name names the running executable and the start-up manager has not switched it off,
// elsewhere the XDG autostart entry names it and is not hidden. Never throws: what cannot be read
// counts as off, after the line "Autostart error: ..." on standard output.
bool autostart_enabled(std::string_view value_name);

// Opens the Run key; null where the system has none.
using RunKeyOpener = std::function<std::unique_ptr<platform::RunKey>()>;
using ExecutablePath = std::function<std::filesystem::path()>;

// The Windows work of set_autostart over the registry and executable path it is given; a
// failure becomes the error line on out.
std::optional<std::string> set_autostart(bool enabled, std::string_view value_name,
                                         const RunKeyOpener& open_key,
                                         const ExecutablePath& executable, std::ostream& out);

// The Windows work of autostart_enabled; a failure becomes the error line on out.
bool autostart_enabled(std::string_view value_name, const RunKeyOpener& open_key,
                       const ExecutablePath& executable, std::ostream& out);

// The XDG work of set_autostart with the entry in autostart_dir; a failure becomes the error line
// on out.
std::optional<std::string> set_xdg_autostart(bool enabled,
                                             const std::filesystem::path& autostart_dir,
                                             const ExecutablePath& executable, std::ostream& out);

// The XDG work of autostart_enabled; a failure becomes the error line on out.
bool xdg_autostart_enabled(const std::filesystem::path& autostart_dir,
                           const ExecutablePath& executable, std::ostream& out);

}  // namespace tessaloon

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaloon {

// The folder of a user's autostart entries: config_home/autostart when config_home is absolute
// (an unset, empty or relative XDG_CONFIG_HOME does not count), else home/.config/autostart.
std::filesystem::path xdg_autostart_dir(const std::filesystem::path& config_home,
                                        const std::filesystem::path& home);

// The desktop entry that starts executable at log-in; Exec and TryExec name its path, escaped
// as the Desktop Entry rules require. Throws std::runtime_error when the path is no UTF-8.
std::string xdg_autostart_entry(const std::filesystem::path& executable);

// Whether <dir>/<desktop id>.desktop starts executable at log-in: it is there, not hidden, and its
// Exec or TryExec names executable as the entry made for it does.
bool xdg_autostart_starts(const std::filesystem::path& dir,
                          const std::filesystem::path& executable);

// Writes the entry for executable as the real file <dir>/<desktop id>.desktop (replacing a link
// there), creating dir, or removes that file when enabled is false. Throws on failure.
void write_xdg_autostart(bool enabled, const std::filesystem::path& dir,
                         const std::filesystem::path& executable);

}  // namespace tessaloon

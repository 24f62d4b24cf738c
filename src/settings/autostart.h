#pragma once

#include <string_view>

namespace tessaloon {

inline constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Writes or removes the per-user Run value "Tessaloon" (the quoted path of the running
// executable). Does nothing on systems other than Windows. Never throws: a failure is one line
// "Autostart error: ..." on standard output.
void set_autostart(bool enabled);

}  // namespace tessaloon

#pragma once

#include <chrono>

namespace tessaloon::platform {

// How long a display may take to answer before the program starts without one: a server that
// accepts and never answers would otherwise hold the start for ever, saying nothing.
inline constexpr std::chrono::milliseconds DISPLAY_DEADLINE = std::chrono::seconds(5);

// Whether a window can be opened: on Windows always; elsewhere when QT_QPA_PLATFORM chooses a
// platform, or the X display named by DISPLAY answers within deadline, or the Wayland socket named
// by WAYLAND_DISPLAY accepts a connection.
bool graphical_session_available(std::chrono::milliseconds deadline = DISPLAY_DEADLINE);

}  // namespace tessaloon::platform

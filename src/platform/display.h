#pragma once

namespace tessaloon::platform {

// Whether a window can be opened: on Windows always; elsewhere when QT_QPA_PLATFORM chooses a
// platform, or the X display named by DISPLAY or the Wayland socket named by WAYLAND_DISPLAY
// accepts a connection.
bool graphical_session_available();

}  // namespace tessaloon::platform

#pragma once

#include <optional>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::platform {

// Whether the window the X display's window manager names active is full screen; one of this
// process's own windows never counts. Nothing without a display or a window manager's answer.
std::optional<bool> x11_full_screen_in_front(unsigned own_pid);

// Whether a running desktop's do-not-disturb is on: the notification server's Inhibited
// property, xfce4-notifyd's setting through xfconf, GNOME's show-banners through the desktop
// portal. Nothing when no such service answers.
std::optional<bool> bus_do_not_disturb(sdbus::IConnection& bus);

}  // namespace tessaloon::platform

#pragma once

#include <optional>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::platform {

// The X extension sees only input to X windows: in a Wayland session it would take a person
// typing in native windows for away.
bool x11_idle_allowed(const char* wayland_display, const char* session_type);

// MIT-SCREEN-SAVER of the display DISPLAY names, opened for this one question.
std::optional<double> x11_idle_seconds();

// GNOME's org.gnome.Mutter.IdleMonitor (milliseconds), then the desktop's
// org.freedesktop.ScreenSaver (seconds), over the given connection.
std::optional<double> bus_idle_seconds(sdbus::IConnection& bus);

}  // namespace tessaloon::platform

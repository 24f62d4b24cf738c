#pragma once

#include <chrono>
#include <optional>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/idle_time.h"

namespace tessaloon::platform {

// make_idle_time() with its bus question, connect included, given up after deadline.
IdleTime make_idle_time(std::chrono::milliseconds deadline);

// The X extension sees only input to X windows: in a Wayland session it would take a person
// typing in native windows for away.
bool x11_idle_allowed(const char* wayland_display, const char* session_type);

// MIT-SCREEN-SAVER of the display DISPLAY names, over one connection kept from the first
// question to the last: opening one takes about ten round trips to the server, each a wake-up,
// where a question takes one.
IdleTime x11_idle_time();

// GNOME's org.gnome.Mutter.IdleMonitor (milliseconds), then the desktop's
// org.freedesktop.ScreenSaver (seconds), over the given connection.
std::optional<double> bus_idle_seconds(sdbus::IConnection& bus);

// Whether GNOME's session manager holds an inhibitor of the idle state (flag 8), over the session
// bus; nothing where no session manager answers.
std::optional<bool> session_inhibits_idle(sdbus::IConnection& bus);

// Whether logind lists a blocking inhibitor of "idle", over the system bus; nothing where logind
// does not answer.
std::optional<bool> logind_inhibits_idle(sdbus::IConnection& bus);

}  // namespace tessaloon::platform

#pragma once

#include <functional>

namespace tessaloon::platform {

// What the system tells of the person at the screen. A source that is absent or does not answer
// within its deadline leaves its part false.
struct BusyState {
  bool full_screen = false;     // the window in front covers its whole screen
  bool do_not_disturb = false;  // the system's do-not-disturb is on
  bool presentation = false;    // the system says a presentation runs
  bool away = false;            // the system says nobody is there (a locked screen)
};

// Asked from one thread at a time; returns within about half a second; may throw.
using BusySource = std::function<BusyState()>;

// This system's sources, asked anew at each call.
BusySource make_busy_source();

}  // namespace tessaloon::platform

#pragma once

#include "platform/posix/descriptor.h"

namespace tessaloon::platform {

// A descriptor that turns readable when the system clock is set: a timer on the wall clock that
// the kernel cancels at every set (Linux's timerfd with TFD_TIMER_CANCEL_ON_SET). An event loop
// watches it beside its own descriptors; without timerfd the descriptor is -1 and never turns
// readable.
class ClockChangeWatch {
 public:
  ClockChangeWatch();

  int fd() const { return _timer.get(); }
  // Once fd() turned readable: takes what it reported and watches again.
  void rearm();

 private:
  Descriptor _timer;
};

}  // namespace tessaloon::platform

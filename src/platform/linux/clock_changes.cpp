#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "platform/linux/clock_changes.h"

namespace tessaloon::platform {

namespace {

// The timer itself never has to go off: far enough to outlast any run, near enough for the kernel.
constexpr std::time_t TIMER_SPAN_SECONDS = 365LL * 24 * 60 * 60;

}  // namespace

ClockChangeWatch::ClockChangeWatch()
    : _timer(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
  rearm();
}

void ClockChangeWatch::rearm() {
  if (!_timer) {
    return;
  }
  // A set clock makes the read fail with ECANCELED; an expiry gives a count. Either is taken.
  std::uint64_t expirations = 0;
  [[maybe_unused]] const ssize_t taken = read(_timer.get(), &expirations, sizeof expirations);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  itimerspec span{};
  span.it_value.tv_sec = now.tv_sec + TIMER_SPAN_SECONDS;
  timerfd_settime(_timer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &span, nullptr);
}

}  // namespace tessaloon::platform

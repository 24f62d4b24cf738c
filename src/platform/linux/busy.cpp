/*
 * Builds a callable that reports two signs of a busy person, a full-screen window in front and
 * do-not-disturb, each asked through its own AnswerWithin. Both are made once and shared by the
 * callable's copies.
 */
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/answer_within.h"
#include "platform/busy.h"
#include "platform/linux/busy.h"
#include "platform/linux/idle_time.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

namespace {

constexpr auto SOURCE_DEADLINE = std::chrono::milliseconds(500);

}  // namespace

// Wayland tells no client which window is in front: there the full-screen source is off.
BusySource make_busy_source() {
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  const auto own_pid = static_cast<unsigned>(getpid());
  auto full_screen = std::make_shared<AnswerWithin<bool>>(
      [own_pid] { return x11_full_screen_in_front(own_pid); }, SOURCE_DEADLINE);
  // The SessionBus lives in the closure, so it lasts from one question to the next; asking it
  // needs the mutable.
  auto do_not_disturb = std::make_shared<AnswerWithin<bool>>(
      [session = SessionBus()]() mutable {
        return session.ask([](sdbus::IConnection& bus) { return bus_do_not_disturb(bus); });
      },
      SOURCE_DEADLINE);
  return [x11, full_screen, do_not_disturb] {
    BusyState state;
    // Off X11 the && skips the question altogether; no answer counts as not busy.
    state.full_screen = x11 && full_screen->ask().value_or(false);
    state.do_not_disturb = do_not_disturb->ask().value_or(false);
    return state;
  };
}

}  // namespace tessaloon::platform

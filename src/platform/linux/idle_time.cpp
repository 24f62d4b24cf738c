#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/answer_within.h"
#include "platform/idle_time.h"
#include "platform/linux/idle_time.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

namespace {

// The whole question, connect included, within this; a later answer is not waited for.
constexpr auto BUS_DEADLINE = std::chrono::milliseconds(500);

}  // namespace

IdleTime make_idle_time() {
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  auto bus = std::make_shared<AnswerWithin<double>>(
      [session = SessionBus()]() mutable {
        return session.ask(
            [](sdbus::IConnection& connection) { return bus_idle_seconds(connection); });
      },
      BUS_DEADLINE);
  return [x11, bus]() -> std::optional<double> {
    if (x11) {
      if (auto seconds = x11_idle_seconds())
        return seconds;
    }
    return bus->ask();
  };
}

}  // namespace tessaloon::platform

#include <cstdlib>
#include <memory>

#include "platform/idle_time.h"
#include "platform/linux/bus_questions.h"
#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

namespace {

std::unique_ptr<sdbus::IConnection> session_bus() {
  return sdbus::createSessionBusConnection();
}

std::unique_ptr<sdbus::IConnection> system_bus() {
  return sdbus::createSystemBusConnection();
}

}  // namespace

IdleTime make_idle_time() {
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  auto bus = std::make_shared<BusQuestions<double>>(session_bus, bus_idle_seconds);
  return [x11, bus]() -> std::optional<double> {
    if (x11) {
      if (auto seconds = x11_idle_seconds())
        return seconds;
    }
    return bus->ask();
  };
}

DisplayKeptAwake make_display_kept_awake() {
  auto session = std::make_shared<BusQuestions<bool>>(session_bus, session_inhibits_idle);
  auto system = std::make_shared<BusQuestions<bool>>(system_bus, logind_inhibits_idle);
  return
      [session, system] { return session->ask().value_or(false) || system->ask().value_or(false); };
}

}  // namespace tessaloon::platform

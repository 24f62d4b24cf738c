#include <cstdlib>
#include <memory>

#include "platform/idle_time.h"
#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

namespace {

// A connection for this one question: asked at most about once a minute, and a bus that went
// away or came later needs no bookkeeping.
std::optional<double> session_bus_idle_seconds() {
  try {
    const std::unique_ptr<sdbus::IConnection> bus = sdbus::createSessionBusConnection();
    return bus_idle_seconds(*bus);
  } catch (const sdbus::Error&) {
    return std::nullopt;  // no session bus
  }
}

}  // namespace

IdleTime make_idle_time() {
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  return [x11]() -> std::optional<double> {
    if (x11) {
      if (auto seconds = x11_idle_seconds())
        return seconds;
    }
    return session_bus_idle_seconds();
  };
}

}  // namespace tessaloon::platform

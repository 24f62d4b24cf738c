#include <cstdint>

#include "platform/linux/idle_time.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

std::optional<double> bus_idle_seconds(sdbus::IConnection& bus) {
  if (auto milliseconds = bus_call<std::uint64_t>(bus, "org.gnome.Mutter.IdleMonitor",
                                                  "/org/gnome/Mutter/IdleMonitor/Core",
                                                  "org.gnome.Mutter.IdleMonitor", "GetIdletime")) {
    return static_cast<double>(*milliseconds) / 1000.0;
  }
  if (auto seconds = bus_call<std::uint32_t>(bus, "org.freedesktop.ScreenSaver",
                                             "/org/freedesktop/ScreenSaver",
                                             "org.freedesktop.ScreenSaver", "GetSessionIdleTime")) {
    return static_cast<double>(*seconds);
  }
  return std::nullopt;
}

}  // namespace tessaloon::platform

/*
 * Asks desktop services over D-Bus how long the user has been idle and whether something holds
 * idleness off. The functions go through bus_call, which turns a D-Bus error into an empty result,
 * so a service that is absent reads as no answer, not as zero or false.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/idle_time.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

namespace {

// GNOME's flag of an inhibitor that keeps the session from going idle.
constexpr std::uint32_t INHIBIT_IDLE = 8;

// logind's inhibitors: what, who, why, mode, user, process.
using Inhibitors = std::vector<sdbus::Struct<std::string, std::string, std::string, std::string,
                                             std::uint32_t, std::uint32_t>>;

}  // namespace

std::optional<double> bus_idle_seconds(sdbus::IConnection& bus) {
  if (auto milliseconds = bus_call<std::uint64_t>(bus, "org.gnome.Mutter.IdleMonitor",
                                                  "/org/gnome/Mutter/IdleMonitor/Core",
                                                  "org.gnome.Mutter.IdleMonitor", "GetIdletime")) {
    // 1500 ms becomes 1.5; a zero is an answer too, as only an empty optional moves on to the next
    // service.
    return static_cast<double>(*milliseconds) / 1000.0;
  }
  if (auto seconds = bus_call<std::uint32_t>(bus, "org.freedesktop.ScreenSaver",
                                             "/org/freedesktop/ScreenSaver",
                                             "org.freedesktop.ScreenSaver", "GetSessionIdleTime")) {
    return static_cast<double>(*seconds);
  }
  // An empty result makes SessionBus::ask check for a closed connection and drop it.
  return std::nullopt;
}

std::optional<bool> session_inhibits_idle(sdbus::IConnection& bus) {
  return bus_call<bool>(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                        "org.gnome.SessionManager", "IsInhibited", INHIBIT_IDLE);
}

std::optional<bool> logind_inhibits_idle(sdbus::IConnection& bus) {
  const std::optional<Inhibitors> inhibitors =
      bus_call<Inhibitors>(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "ListInhibitors");
  if (!inhibitors)
    return std::nullopt;
  // The first field may join several kinds with colons, as in "sleep:idle", hence the substring
  // search. A "delay" inhibitor does not count, and an empty list gives false.
  return std::any_of(inhibitors->begin(), inhibitors->end(), [](const auto& inhibitor) {
    const std::string& what = inhibitor.template get<0>();
    const std::string& mode = inhibitor.template get<3>();
    return what.find("idle") != std::string::npos && mode == "block";
  });
}

}  // namespace tessaloon::platform

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

namespace {

// A desktop that does not answer at once must not hold up the reminders.
constexpr auto CALL_TIMEOUT = std::chrono::milliseconds(500);

template <typename Reply, typename... Arguments>
std::optional<Reply> ask(sdbus::IConnection& bus, const char* name, const char* path,
                         const char* interface, const char* method, Arguments... arguments) {
  try {
    const std::unique_ptr<sdbus::IProxy> proxy = sdbus::createProxy(bus, name, path);
    Reply reply{};
    proxy->callMethod(method)
        .onInterface(interface)
        .withArguments(arguments...)
        .withTimeout(CALL_TIMEOUT)
        .storeResultsTo(reply);
    return reply;
  } catch (const sdbus::Error&) {
    return std::nullopt;  // no such service here
  }
}

// GNOME's flag of an inhibitor that keeps the session from going idle.
constexpr std::uint32_t INHIBIT_IDLE = 8;

// logind's inhibitors: what, who, why, mode, user, process.
using Inhibitors = std::vector<sdbus::Struct<std::string, std::string, std::string, std::string,
                                             std::uint32_t, std::uint32_t>>;

}  // namespace

std::optional<double> bus_idle_seconds(sdbus::IConnection& bus) {
  if (auto milliseconds = ask<std::uint64_t>(bus, "org.gnome.Mutter.IdleMonitor",
                                             "/org/gnome/Mutter/IdleMonitor/Core",
                                             "org.gnome.Mutter.IdleMonitor", "GetIdletime")) {
    return static_cast<double>(*milliseconds) / 1000.0;
  }
  if (auto seconds =
          ask<std::uint32_t>(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                             "org.freedesktop.ScreenSaver", "GetSessionIdleTime")) {
    return static_cast<double>(*seconds);
  }
  return std::nullopt;
}

std::optional<bool> session_inhibits_idle(sdbus::IConnection& bus) {
  return ask<bool>(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                   "org.gnome.SessionManager", "IsInhibited", INHIBIT_IDLE);
}

std::optional<bool> logind_inhibits_idle(sdbus::IConnection& bus) {
  const std::optional<Inhibitors> inhibitors =
      ask<Inhibitors>(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                      "org.freedesktop.login1.Manager", "ListInhibitors");
  if (!inhibitors)
    return std::nullopt;
  return std::any_of(inhibitors->begin(), inhibitors->end(), [](const auto& inhibitor) {
    const std::string& what = inhibitor.template get<0>();
    const std::string& mode = inhibitor.template get<3>();
    return what.find("idle") != std::string::npos && mode == "block";
  });
}

}  // namespace tessaloon::platform

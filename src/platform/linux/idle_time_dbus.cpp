#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

namespace {

// A desktop that does not answer at once must not hold up the reminders.
constexpr auto CALL_TIMEOUT = std::chrono::milliseconds(500);

template <typename Reply>
std::optional<Reply> ask(sdbus::IConnection& bus, const char* name, const char* path,
                         const char* interface, const char* method) {
  try {
    const std::unique_ptr<sdbus::IProxy> proxy = sdbus::createProxy(bus, name, path);
    Reply reply{};
    proxy->callMethod(method)
        .onInterface(interface)
        .withTimeout(CALL_TIMEOUT)
        .storeResultsTo(reply);
    return reply;
  } catch (const sdbus::Error&) {
    return std::nullopt;  // no such service here
  }
}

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

}  // namespace tessaloon::platform

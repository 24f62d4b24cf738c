#include <string>

#include "platform/linux/busy.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

namespace {

// Only services that run are asked: asking starts one that the bus can start, which would put a
// desktop's settings daemon into another desktop's session.
bool runs(sdbus::IConnection& bus, const std::string& name) {
  // The bus daemon itself answers this, so the named service is not started by it; a failed
  // question counts as not running.
  return bus_call<bool>(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus", "NameHasOwner", name)
      .value_or(false);
}

// A value the portal may wrap in one more variant.
std::optional<bool> boolean_in(sdbus::Variant value) {
  // One extra layer is taken off; a value still not a bool after that gives nothing.
  if (value.containsValueOfType<sdbus::Variant>())
    value = value.get<sdbus::Variant>();
  if (!value.containsValueOfType<bool>())
    return std::nullopt;
  return value.get<bool>();
}

}  // namespace

std::optional<bool> bus_setting_busy(sdbus::IConnection& bus, const BusSetting& setting) {
  if (!runs(bus, setting.service))
    return std::nullopt;
  const auto value = bus_call<sdbus::Variant>(bus, setting.service, setting.path, setting.interface,
                                              setting.method, setting.group, setting.key);
  const std::optional<bool> read = value ? boolean_in(*value) : std::nullopt;
  return read ? std::optional<bool>(*read == setting.busy_when) : std::nullopt;
}

}  // namespace tessaloon::platform

/*
 * Finds out over D-Bus whether do-not-disturb is on, by asking three desktop services in turn.
 * Each source first checks that its service runs, then reads one setting and unwraps it to a bool,
 * with nothing standing for no usable answer. bus_do_not_disturb merges the three.
 */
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

std::optional<bool> notifications_inhibited(sdbus::IConnection& bus) {
  const std::string name = "org.freedesktop.Notifications";
  if (!runs(bus, name))
    return std::nullopt;
  const auto value = bus_call<sdbus::Variant>(bus, name.c_str(), "/org/freedesktop/Notifications",
                                              "org.freedesktop.DBus.Properties", "Get", name,
                                              std::string("Inhibited"));
  return value ? boolean_in(*value) : std::nullopt;
}

std::optional<bool> xfce_do_not_disturb(sdbus::IConnection& bus) {
  if (!runs(bus, "org.xfce.Xfconf"))
    return std::nullopt;
  const auto value = bus_call<sdbus::Variant>(
      bus, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
      std::string("xfce4-notifyd"), std::string("/do-not-disturb"));
  return value ? boolean_in(*value) : std::nullopt;
}

std::optional<bool> gnome_banners_hidden(sdbus::IConnection& bus) {
  if (!runs(bus, "org.freedesktop.portal.Desktop"))
    return std::nullopt;
  const auto value = bus_call<sdbus::Variant>(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read", std::string("org.gnome.desktop.notifications"),
      std::string("show-banners"));
  const std::optional<bool> shown = value ? boolean_in(*value) : std::nullopt;
  // The setting says banners are shown, the opposite of the question: show-banners false gives
  // true here.
  return shown ? std::optional<bool>(!*shown) : std::nullopt;
}

}  // namespace

std::optional<bool> bus_do_not_disturb(sdbus::IConnection& bus) {
  std::optional<bool> answer;
  // One true settles it and the later sources are not asked. A false is only kept, since another
  // source may still say true: nothing, false, true gives true, while three times nothing stays
  // nothing.
  for (auto source : {notifications_inhibited, xfce_do_not_disturb, gnome_banners_hidden}) {
    if (const std::optional<bool> on = source(bus)) {
      if (*on)
        return true;
      answer = false;
    }
  }
  return answer;
}

}  // namespace tessaloon::platform

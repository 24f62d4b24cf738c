/*
 * Builds the list of Linux busy signals, pairing a name and a kind of busyness with a reader that
 * is called later. Building it asks no service and scans no process; it only captures what the
 * readers need. A reader gives true, false or nothing, the last meaning that its source could not
 * tell.
 */
#include "platform/linux/busy.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/busy.h"
#include "platform/linux/idle_time.h"
#include "platform/linux/session_bus.h"

namespace tessaloon::platform {

namespace {

// Each signal keeps a bus connection of its own, as it is read on a thread of its own.
BusySignal do_not_disturb(std::string_view name, BusSetting setting) {
  return {
      name,
      [session = SessionBus(), setting = std::move(setting)]() mutable {
        // Busy means the value read equals busy_when: show-banners is listed with false, so
        // reading false gives busy and true gives not busy.
        return session.ask([&](sdbus::IConnection& bus) { return bus_setting_busy(bus, setting); });
      },
      DO_NOT_DISTURB};
}

// Wayland tells no client which window is in front: there the full-screen signal tells nothing.
BusySignal x11_full_screen() {
  // Decided once, when the list is built; later changes to these variables go unseen.
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  const auto own_pid = static_cast<unsigned>(getpid());
  return {"x11-full-screen",
          [x11, own_pid] { return x11 ? x11_full_screen_in_front(own_pid) : std::nullopt; },
          FULL_SCREEN};
}

BusySignal camera() {
  const auto own_pid = static_cast<unsigned>(getpid());
  const auto uid = static_cast<unsigned>(getuid());
  // Leaves out this process's own hold on a camera, and other users' processes.
  return {"camera", [own_pid, uid] { return camera_held_open("/proc", own_pid, uid); }, IN_A_CALL};
}

}  // namespace

std::vector<BusySignal> busy_signals() {
  // Unlike the camera, the microphone has no process filter: a running capture counts whoever
  // opened it.
  return {
      do_not_disturb("kde-inhibited",
                     {"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                      "org.freedesktop.DBus.Properties", "Get", "org.freedesktop.Notifications",
                      "Inhibited", true}),
      do_not_disturb("xfce-do-not-disturb",
                     {"org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
                      "xfce4-notifyd", "/do-not-disturb", true}),
      do_not_disturb("gnome-show-banners",
                     {"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                      "org.freedesktop.portal.Settings", "Read", "org.gnome.desktop.notifications",
                      "show-banners", false}),
      camera(),
      {"microphone", [] { return capture_running("/proc"); }, IN_A_CALL},
      x11_full_screen(),
  };
}

}  // namespace tessaloon::platform

/*
 * Reads the idle time from the X server's screen saver extension. x11_idle_seconds does not look
 * for Wayland itself, so its caller asks x11_idle_allowed first.
 */
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>
#include <string_view>

#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

bool x11_idle_allowed(const char* wayland_display, const char* session_type) {
  // Either sign is enough; an empty WAYLAND_DISPLAY counts as unset.
  const bool wayland = (wayland_display != nullptr && *wayland_display != '\0') ||
                       (session_type != nullptr && std::string_view(session_type) == "wayland");
  return !wayland;
}

std::optional<double> x11_idle_seconds() {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display)
    return std::nullopt;
  int event_base = 0;
  int error_base = 0;
  if (!XScreenSaverQueryExtension(display.get(), &event_base, &error_base))
    return std::nullopt;
  // Declared after display, so it is freed before the connection closes.
  const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
  if (!info || !XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info.get()))
    return std::nullopt;
  // The server counts in milliseconds: 2500 gives 2.5.
  return static_cast<double>(info->idle) / 1000.0;
}

}  // namespace tessaloon::platform

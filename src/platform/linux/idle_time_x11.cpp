/*
 * Reads idle time from the X server's screen saver extension. A separate check tells from the two
 * session values passed in whether that reading may be used. The returned callable holds its
 * display connection between questions and drops it when a query fails, so the next question
 * connects afresh.
 */
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>
#include <string_view>

#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

bool x11_idle_allowed(const char* wayland_display, const char* session_type) {
  // An empty WAYLAND_DISPLAY counts as unset.
  const bool wayland = (wayland_display != nullptr && *wayland_display != '\0') ||
                       (session_type != nullptr && std::string_view(session_type) == "wayland");
  return !wayland;
}

IdleTime x11_idle_time() {
  // Opened at the first question that finds a display; one without the extension is let go.
  std::shared_ptr<Display> display;
  return [display]() mutable -> std::optional<double> {
    if (!display) {
      Display* opened = XOpenDisplay(nullptr);
      if (!opened)
        return std::nullopt;
      display.reset(opened, XCloseDisplay);
    }
    int event_base = 0;
    int error_base = 0;
    const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
    if (!XScreenSaverQueryExtension(display.get(), &event_base, &error_base) || !info ||
        !XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info.get())) {
      display.reset();
      return std::nullopt;
    }
    // The extension counts milliseconds: 1500 becomes 1.5 seconds.
    return static_cast<double>(info->idle) / 1000.0;
  };
}

}  // namespace tessaloon::platform

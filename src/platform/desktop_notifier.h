#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/tray_icon.h"

namespace tessaloon::platform {

// What the desktop's notification service shows beside every notification.
struct DesktopIdentity {
  std::string app_name;
  std::filesystem::path icon;  // absolute
  std::string desktop_entry;   // the desktop id, without ".desktop"
  // The icon's picture itself, for servers that cannot read every icon file (an .ico with a
  // PNG-compressed size defeats GDK's loader); no pixels: none.
  TrayImage picture;
};

// Takes one diagnostic line, without its line end.
using DiagnosticSink = std::function<void(const std::string& line)>;

// Notifications queued up to this many are waiting; more are dropped.
inline constexpr std::size_t DESKTOP_QUEUE_CAPACITY = 16;

// Shows notifications through the desktop's notification service on a thread of its own, with its
// own bus connection. Where there is no such service (Windows; no bus; no server answering within
// a second) nothing is shown, and the sink hears of it once per run.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Queues one notification and returns at once, from any thread; false when it was dropped.
  virtual bool post(const std::string& title, const std::string& message) = 0;
};

std::shared_ptr<DesktopNotifier> make_desktop_notifier(DesktopIdentity identity,
                                                       DiagnosticSink report);

}  // namespace tessaloon::platform

#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/reminder_answer.h"
#include "platform/tray_icon.h"
#include "texts.h"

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

// Notifications queued up to this many are waiting; more are dropped, and the sink hears how many
// once one is shown again.
inline constexpr std::size_t DESKTOP_QUEUE_CAPACITY = 16;

// How long each call waits for the server's reply: D-Bus's own default, as a server started on
// demand may take seconds for its first.
inline constexpr std::chrono::milliseconds DESKTOP_REPLY_TIMEOUT = std::chrono::seconds(25);

struct DesktopNotice {
  std::string title;
  std::string message;
  // The reminder its actions answer, on servers that show actions; none: no actions.
  std::optional<std::uint64_t> answers = std::nullopt;
  ActionLabels action_labels = platform::action_labels();
  // Called on the notifier's thread when no server showed it (at worst after the reply timeout).
  std::function<void()> unshown = nullptr;
};

// Shows notifications through the desktop's notification service on a thread of its own, with its
// own bus connection, whose event loop also hears the server's signals. Where there is no such
// service (Windows; no bus; no server answering within the reply timeout) nothing is shown, and the
// sink hears of it once per run.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Queues one notification and returns at once, from any thread; false when it was dropped.
  virtual bool post(const DesktopNotice& notice) = 0;
  // Hears, on the notifier's thread, how each notice that answers a reminder was answered: an
  // action, a click on its body, the person closing it or its expiry.
  virtual void set_answer_sink(AnswerSink sink) = 0;
  // Whether the service is known to be out of reach: the last notice or question got no answer
  // (no bus, no server, no reply in time). From any thread.
  virtual bool unreachable() const = 0;
  // Asks the service again, on the notifier's thread, whether it answers now; returns at once.
  virtual void ask_again() = 0;
};

// The sink hears its lines in the language localized gives.
std::shared_ptr<DesktopNotifier> make_desktop_notifier(
    DesktopIdentity identity, DiagnosticSink report, Translate localized,
    std::chrono::milliseconds reply_timeout = DESKTOP_REPLY_TIMEOUT);

}  // namespace tessaloon::platform

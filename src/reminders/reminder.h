#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "platform/toast.h"
#include "reminders/categories.h"

namespace tessaloon {

struct ReminderText {
  std::string title;
  std::string message;
};

// A reminder naming one item of the category, picked uniformly at random among those other than
// the one the category showed last (whoever asked for it). Safe to call from several threads at
// once.
ReminderText build_reminder_text(CategoryId category);

// One of count items (count > 0), uniformly, other than last when there is another.
std::size_t pick_item(std::size_t count, std::optional<std::size_t> last, std::mt19937& generator);

// Shows a reminder that no toast showed, without waiting: the desktop's notification service,
// the tray icon's balloon.
using FallbackDisplay = std::function<void(const std::string& title, const std::string& message)>;

// Who reminders come from: the name a toast carries and the icon file it shows; and where they are
// shown when no toast can be.
struct NotificationSender {
  std::string app_name;
  std::filesystem::path icon;
  FallbackDisplay fallback;
};

// Delivers a reminder: a toast where one can be shown, else the line "[title] message" on
// standard output and the sender's fallback. A failing toast, fallback or stream throws nothing;
// only running out of memory does.
void show_notification(const std::string& title, const std::string& message,
                       const NotificationSender& sender);

// Sets the identity toasts are shown under, at start-up before any window or icon exists, as
// Windows wants. A failure is the line "Notification error: ..." on standard output.
void register_notification_identity(const NotificationSender& sender);

// Asked once: whether this system has a usable toast facility.
bool NOTIFICATIONS_AVAILABLE();

// Where show_notification delivers; tests give their own toast function and stream.
struct NotificationChannel {
  bool toasts;  // where the toast facility is present
  std::function<void(const platform::ToastRequest&)> show_toast;
  std::filesystem::path icon;  // given to the toast only when a file exists there at the time
  std::ostream& out;
  std::string app_name;
  FallbackDisplay fallback;  // none: the console line alone
};

void deliver_notification(const std::string& title, const std::string& message,
                          const NotificationChannel& channel);

}  // namespace tessaloon

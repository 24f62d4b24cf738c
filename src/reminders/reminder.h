#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/toast.h"

namespace tessaloon {

// Titles of each category's reminders, in catalog order. Constant and trivially destructible,
// like the catalog.
extern const std::array<std::pair<std::string_view, std::string_view>, 4> CATEGORY_TITLES;

struct ReminderText {
  std::string title;
  std::string message;
};

// A reminder naming one item of the category, picked uniformly at random. Safe to call from
// several threads at once.
ReminderText build_reminder_text(std::string_view category);

// Who reminders come from: the name a toast carries and the icon file it shows.
struct NotificationSender {
  std::string app_name;
  std::filesystem::path icon;
};

// Delivers a reminder: a toast where one can be shown, else the line "[title] message" on
// standard output. A failing toast or a refusing stream throws nothing; only running out of memory
// does.
void show_notification(const std::string& title, const std::string& message,
                       const NotificationSender& sender);

// Asked once: whether this system has a usable toast facility.
bool NOTIFICATIONS_AVAILABLE();

// Where show_notification delivers; tests give their own toast function and stream.
struct NotificationChannel {
  bool toasts;  // where the toast facility is present
  std::function<void(const platform::ToastRequest&)> show_toast;
  std::filesystem::path icon;  // given to the toast only when a file exists there at the time
  std::ostream& out;
  std::string app_name;
};

void deliver_notification(const std::string& title, const std::string& message,
                          const NotificationChannel& channel);

}  // namespace tessaloon

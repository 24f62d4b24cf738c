#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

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

// Delivers a reminder: a toast where one can be shown, else the line "[title] message" on
// standard output. Never throws.
void show_notification(const std::string& title, const std::string& message);

// Asked once: whether this system has a usable toast facility.
bool NOTIFICATIONS_AVAILABLE();

}  // namespace tessaloon

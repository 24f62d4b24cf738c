#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  std::size_t item = 0;  // the picked item's place in its category
};

// A reminder naming one item of the category, picked uniformly at random. Safe to call from
// several threads at once.
ReminderText build_reminder_text(std::string_view category);

// One reminder on its way to the displays: what a display shows and what the way back from it
// needs to know which reminder it was.
struct Reminder {
  std::uint64_t id = 0;  // unique in the run
  std::string category;  // the catalog key; empty for a notice of the program's own
  std::size_t item = 0;  // in the category's items
  std::string title;
  std::string message;
  double due = 0;     // the wall-clock reading at which it fell due
  bool test = false;  // the settings window's test reminder
};

// A reminder of the category naming an item picked at random, with an id of its own. Safe to
// call from several threads at once.
Reminder make_reminder(std::string_view category, double due, bool test = false);

// A notice of the program's own (a failed save) shown the way reminders are.
Reminder make_notice(std::string title, std::string message, double now);

}  // namespace tessaloon

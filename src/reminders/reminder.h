#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/reminder_answer.h"
#include "reminders/categories.h"
#include "texts.h"

namespace tessaloon {

struct ReminderText {
  std::string title;
  std::string message;
  std::size_t item = 0;  // the picked item's place in its category
};

// A reminder naming one item of the category, picked uniformly at random among those other than
// the one the category showed last (whoever asked for it), in the language that localized gives.
// Safe to call from several threads at once.
ReminderText build_reminder_text(CategoryId category, const Translate& localized);
// The text naming that item of the category (one of its items).
ReminderText item_text(CategoryId category, std::size_t item, const Translate& localized);

// One of count items (count > 0), uniformly, other than last when there is another.
std::size_t pick_item(std::size_t count, std::optional<std::size_t> last, std::mt19937& generator);

// One reminder on its way to the displays: what a display shows and what the way back from it
// needs to know which reminder it was.
struct Reminder {
  std::uint64_t id = 0;                // unique across runs
  std::optional<CategoryId> category;  // none for a notice of the program's own
  std::size_t item = 0;                // in the category's items
  std::string title;
  std::string message;
  platform::ActionLabels action_labels = platform::action_labels();  // where it can be answered
  double due = 0;              // the wall-clock reading at which it fell due
  bool test = false;           // the settings window's test reminder
  std::string console_mark{};  // what its console line starts with, so a test is told apart
};

// The id the answers to a reminder name; the test reminder and the program's notices take none.
std::optional<std::uint64_t> answerable_id(const Reminder& reminder);

// A reminder of the category naming an item picked at random, with an id of its own. Safe to
// call from several threads at once.
Reminder make_reminder(CategoryId category, double due, const Translate& localized,
                       bool test = false);
// A reminder of the category naming that item again, as a snoozed one does, with an id of its own.
Reminder make_repeated_reminder(CategoryId category, std::size_t item, double due,
                                const Translate& localized);

// A notice of the program's own (a failed save) shown the way reminders are.
Reminder make_notice(std::string title, std::string message, double now);

}  // namespace tessaloon

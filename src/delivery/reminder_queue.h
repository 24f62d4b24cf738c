#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/reminder_answer.h"
#include "reminders/reminder.h"

namespace tessaloon {

// How long the reminder window shows a reminder unanswered before it counts as expired.
inline constexpr double REMINDER_WINDOW_SECONDS = 5 * 60;

// The reminders of the reminder window: one shown at a time, the others waiting under it in the
// order they came, one per category. Times are seconds of a clock that no one sets.
class ReminderQueue {
 public:
  // Takes a reminder that comes at now. One of a category already there takes the place of the one
  // before, which has then expired: the answer of the one replaced.
  std::optional<platform::ReminderAnswer> add(Reminder reminder, double now);
  // Ends the shown reminder with the person's answer and shows the next from now: its answer,
  // none when nothing is shown or it takes no answers.
  std::optional<platform::ReminderAnswer> answer(platform::ReminderOutcome outcome, double now);
  // Ends the shown reminder as expired once it has been shown for REMINDER_WINDOW_SECONDS by now.
  std::optional<platform::ReminderAnswer> expire_due(double now);

  // The reminder shown; null when there is none.
  const Reminder* shown() const;
  // The categories of those waiting, first come first.
  std::vector<CategoryId> waiting() const;
  // What is left of the shown item's countdown (never below 0), when its item names a time.
  std::optional<int> seconds_left(double now) const;

 private:
  std::deque<Reminder> _reminders;  // the first one is shown
  double _shown_since = 0;
};

}  // namespace tessaloon

/*
 * Keeps the reminders of one window in a deque whose front is the one shown, with a single start
 * time that belongs to that front. Whatever changes the front, in add() or answer(), must also
 * reset the start time, since expiry and countdown are both measured from it. Reminders that end
 * are handed back as answers for the caller to pass on.
 */
#include "delivery/reminder_queue.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reminders/categories.h"

namespace tessaloon {

namespace {

// None when the reminder has no answerable id, so an empty result does not mean that nothing
// ended.
std::optional<platform::ReminderAnswer> answer_to(const Reminder& ended,
                                                  platform::ReminderOutcome outcome) {
  if (const std::optional<std::uint64_t> id = answerable_id(ended))
    return platform::ReminderAnswer{*id, outcome};
  return std::nullopt;
}

}  // namespace

std::optional<platform::ReminderAnswer> ReminderQueue::add(Reminder reminder, double now) {
  if (_reminders.empty())
    _shown_since = now;
  // A reminder without a category never matches, so such reminders queue up side by side.
  const auto same = std::find_if(_reminders.begin(), _reminders.end(), [&](const Reminder& queued) {
    return reminder.category && queued.category == reminder.category;
  });
  if (same == _reminders.end()) {
    _reminders.push_back(std::move(reminder));
    return std::nullopt;
  }
  // Replacing the shown reminder restarts its time; replacing a waiting one keeps both its place
  // and the running clock.
  if (same == _reminders.begin())
    _shown_since = now;
  return answer_to(std::exchange(*same, std::move(reminder)), platform::ReminderOutcome::expired);
}

std::optional<platform::ReminderAnswer> ReminderQueue::answer(platform::ReminderOutcome outcome,
                                                              double now) {
  if (_reminders.empty())
    return std::nullopt;
  const std::optional<platform::ReminderAnswer> ended = answer_to(_reminders.front(), outcome);
  _reminders.pop_front();
  _shown_since = now;
  return ended;
}

std::optional<platform::ReminderAnswer> ReminderQueue::expire_due(double now) {
  if (_reminders.empty() || now - _shown_since < REMINDER_WINDOW_SECONDS)
    return std::nullopt;
  // One call ends at most one reminder: the next starts at now and gets its full window, however
  // late the call came.
  return answer(platform::ReminderOutcome::expired, now);
}

const Reminder* ReminderQueue::shown() const {
  return _reminders.empty() ? nullptr : &_reminders.front();
}

std::vector<CategoryId> ReminderQueue::waiting() const {
  std::vector<CategoryId> categories;
  // On an empty deque the step must be 0, as moving past end() is undefined.
  for (auto queued = std::next(_reminders.begin(), _reminders.empty() ? 0 : 1);
       queued != _reminders.end(); ++queued) {
    if (queued->category)
      categories.push_back(*queued->category);
  }
  return categories;
}

std::optional<int> ReminderQueue::seconds_left(double now) const {
  const Reminder* reminder = shown();
  if (reminder == nullptr || !reminder->category)
    return std::nullopt;
  const std::optional<int> seconds = category(*reminder->category).items[reminder->item].seconds;
  if (!seconds)
    return std::nullopt;
  // Rounded up, so 0 appears only when the time is really over: 20 seconds shown for 4.2 leave
  // 15.8, given as 16. After 25 seconds the -5 becomes 0.
  return std::max(0, static_cast<int>(std::ceil(*seconds - (now - _shown_since))));
}

}  // namespace tessaloon

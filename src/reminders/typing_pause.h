#pragma once

#include <optional>

#include "reminders/categories.h"
#include "reminders/hold.h"
#include "settings/plan.h"

namespace tessaloon {

// Input younger than this means the person is typing.
inline constexpr double TYPING_PAUSE_SECONDS = 2;
// The longest a reminder waits for a pause in typing.
inline constexpr double LONGEST_TYPING_WAIT_SECONDS = 60;
// While a reminder waits for a pause, the idle time is asked this often.
inline constexpr double TYPING_RECHECK_SECONDS = 1;

// Reminders ready to show wait while the person types, so that none cuts into a sentence: plain
// arithmetic on idle readings, as the hold is.
class TypingPause {
 public:
  // Whether reminders wait, so that the next step needs an idle reading.
  bool waiting() const;
  // ready: what the hold gives at now; idle: seconds since the last input, nothing when it cannot
  // be read. Gives ready with its shown ones replaced by what to show now: all that wait, once
  // the input has rested, the first has waited its longest, or the idle time is unknown.
  HoldStep step(const SchedulePlan& plan, double now, std::optional<double> idle, HoldStep ready);
  void forget(CategoryId id);
  void forget_all();

 private:
  bool keeps_waiting(double now, std::optional<double> idle) const;

  WaitingReminders _waiting;
  std::optional<double> _since;  // when the first of the waiting ones began to wait
};

}  // namespace tessaloon

/*
 * Collects what the hold releases and gives it back as one batch. Between calls _since is set
 * exactly while something waits, which keeps_waiting relies on when it dereferences it.
 */
#include "reminders/typing_pause.h"

#include <algorithm>

namespace tessaloon {

bool TypingPause::waiting() const {
  return _waiting.any();
}

void TypingPause::forget(CategoryId id) {
  _waiting.forget(id);
  if (!waiting())
    _since.reset();
}

void TypingPause::forget_all() {
  _waiting.clear();
  _since.reset();
}

bool TypingPause::keeps_waiting(double now, std::optional<double> idle) const {
  return idle && *idle < TYPING_PAUSE_SECONDS && now - *_since < LONGEST_TYPING_WAIT_SECONDS;
}

HoldStep TypingPause::step(const SchedulePlan& plan, double now, std::optional<double> idle,
                           HoldStep ready) {
  for (CategoryId id : ready.shown)
    _waiting.add(id);
  _waiting.keep_items(ready.shown, ready.repeated);
  _waiting.forget_disabled(plan);
  ready.shown.clear();
  ready.repeated = {};
  if (!waiting()) {
    // Disabling can empty the set; a stale _since would shorten the next wait.
    forget_all();
    return ready;
  }
  // Later arrivals keep the first one's start.
  _since = _since.value_or(now);
  if (keeps_waiting(now, idle)) {
    // Waiting since 100, a step at 159.5 wakes by 160, not 160.5.
    ready.wake_at = std::min(
        {ready.wake_at, now + TYPING_RECHECK_SECONDS, *_since + LONGEST_TYPING_WAIT_SECONDS});
    return ready;
  }
  while (const std::optional<CategoryId> first = _waiting.take_first()) {
    ready.shown.push_back(*first);
    ready.repeated[index_of(*first)] = _waiting.take_item(*first);
  }
  forget_all();
  return ready;
}

}  // namespace tessaloon

#include "reminders/typing_pause.h"

#include <algorithm>
#include <utility>

namespace tessaloon {

bool TypingPause::waiting() const {
  return std::find(_waiting.begin(), _waiting.end(), true) != _waiting.end();
}

void TypingPause::forget(CategoryId id) {
  _waiting[index_of(id)] = false;
  _repeated[index_of(id)].reset();
  if (!waiting())
    _since.reset();
}

void TypingPause::forget_all() {
  _waiting.fill(false);
  _repeated.fill(std::nullopt);
  _since.reset();
}

bool TypingPause::keeps_waiting(double now, std::optional<double> idle) const {
  return idle && *idle < TYPING_PAUSE_SECONDS && now - *_since < LONGEST_TYPING_WAIT_SECONDS;
}

HoldStep TypingPause::step(const SchedulePlan& plan, double now, std::optional<double> idle,
                           HoldStep ready) {
  for (CategoryId id : ready.shown) {
    _waiting[index_of(id)] = true;
    if (ready.repeated[index_of(id)])
      _repeated[index_of(id)] = ready.repeated[index_of(id)];
  }
  for (const Category& row : CATEGORIES) {
    if (!plan.of(row.id).enabled)
      forget(row.id);
  }
  ready.shown.clear();
  ready.repeated = {};
  if (!waiting())
    return ready;
  _since = _since.value_or(now);
  if (keeps_waiting(now, idle)) {
    ready.wake_at = std::min(
        {ready.wake_at, now + TYPING_RECHECK_SECONDS, *_since + LONGEST_TYPING_WAIT_SECONDS});
    return ready;
  }
  for (const Category& row : CATEGORIES) {
    const std::size_t i = index_of(row.id);
    if (_waiting[i]) {
      ready.shown.push_back(row.id);
      ready.repeated[i] = _repeated[i];
    }
  }
  forget_all();
  return ready;
}

}  // namespace tessaloon

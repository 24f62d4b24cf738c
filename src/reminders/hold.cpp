#include "reminders/hold.h"

#include <algorithm>
#include <utility>

namespace tessaloon {

bool Hold::waiting() const {
  return std::find(_waiting.begin(), _waiting.end(), true) != _waiting.end();
}

std::optional<BusyReason> Hold::holding() const {
  return _holding;
}

void Hold::forget(CategoryId id) {
  _waiting[index_of(id)] = false;
  _repeated[index_of(id)].reset();
  if (!waiting())
    _holding.reset();
}

void Hold::forget_all() {
  _waiting.fill(false);
  _repeated.fill(std::nullopt);
  _shown_in_drain.fill(false);
  _holding.reset();
  _held_since.reset();
}

bool Hold::holds(const std::optional<BusyReason>& reason, double now) const {
  return reason && !(_held_since && now - *_held_since >= reason->hold_limit_seconds);
}

void Hold::add(const std::vector<CategoryId>& due) {
  for (CategoryId id : due)
    _waiting[index_of(id)] = true;
}

std::vector<CategoryId> Hold::take_all() {
  std::vector<CategoryId> taken;
  while (std::optional<CategoryId> first = take_first())
    taken.push_back(*first);
  return taken;
}

void Hold::show(HoldStep& result, const std::vector<CategoryId>& shown) {
  for (CategoryId id : shown) {
    result.shown.push_back(id);
    result.repeated[index_of(id)] = std::exchange(_repeated[index_of(id)], std::nullopt);
  }
}

std::optional<CategoryId> Hold::take_first() {
  for (bool shown_before : {false, true}) {
    for (const Category& row : CATEGORIES) {
      const std::size_t i = index_of(row.id);
      if (_waiting[i] && _shown_in_drain[i] == shown_before) {
        _waiting[i] = false;
        _shown_in_drain[i] = true;
        return row.id;
      }
    }
  }
  return std::nullopt;
}

HoldStep Hold::step(const SchedulePlan& plan, double now, const std::optional<BusyReason>& busy,
                    bool away, const std::vector<CategoryId>& due,
                    const PerCategory<std::optional<std::size_t>>& repeated) {
  for (CategoryId id : due) {
    if (repeated[index_of(id)])
      _repeated[index_of(id)] = repeated[index_of(id)];
  }
  for (const Category& row : CATEGORIES) {
    if (!plan.of(row.id).enabled)
      forget(row.id);
  }
  HoldStep result;
  if (holds(busy, now) && !away) {
    add(due);
    _holding = waiting() ? busy : std::nullopt;
    if (_holding) {
      _held_since = _held_since.value_or(now);
      result.wake_at = now + BUSY_RECHECK_SECONDS;
    }
    return result;
  }
  _holding.reset();
  if (away) {
    result.to_absence = take_all();
    for (CategoryId id : result.to_absence)
      _repeated[index_of(id)].reset();
    show(result, due);
  } else if (!waiting() && now >= _next_showing) {
    show(result, due);  // nothing waited: as without a hold
  } else {
    add(due);
    if (now >= _next_showing) {
      show(result, {*take_first()});
      _next_showing = now + SHOWING_SPACING_SECONDS;
    }
    if (waiting())
      result.wake_at = _next_showing;
  }
  if (!waiting()) {
    _held_since.reset();
    _shown_in_drain.fill(false);
  }
  return result;
}

}  // namespace tessaloon

/*
 * Decides at each step whether reminders are shown, kept waiting or handed to the absence rules. A
 * step first stores the items of snoozed reminders and drops switched-off categories, then judges
 * whether the busy source still counts. If it does and the person is present, everything due joins
 * the waiting set; otherwise the set is released, whole to the absence rules or one category at a
 * time with spacing. The set, the start of the wait and the next showing time carry over between
 * steps.
 */
#include "reminders/hold.h"

#include <algorithm>
#include <utility>

namespace tessaloon {

bool WaitingReminders::any() const {
  return std::find(_waiting.begin(), _waiting.end(), true) != _waiting.end();
}

bool WaitingReminders::has(CategoryId id) const {
  return _waiting[index_of(id)];
}

void WaitingReminders::add(CategoryId id) {
  _waiting[index_of(id)] = true;
}

void WaitingReminders::keep_items(const std::vector<CategoryId>& ids,
                                  const PerCategory<std::optional<std::size_t>>& items) {
  // A category without a new item keeps its earlier one: if item 2 is kept and the category falls
  // due again unsnoozed, 2 is still shown.
  for (CategoryId id : ids) {
    if (items[index_of(id)])
      _items[index_of(id)] = items[index_of(id)];
  }
}

std::optional<std::size_t> WaitingReminders::take_item(CategoryId id) {
  return std::exchange(_items[index_of(id)], std::nullopt);
}

std::optional<CategoryId> WaitingReminders::take_first() {
  for (const Category& row : CATEGORIES) {
    // Clears the first flag it finds and stops there, so later categories go on waiting.
    if (std::exchange(_waiting[index_of(row.id)], false))
      return row.id;
  }
  return std::nullopt;
}

void WaitingReminders::forget(CategoryId id) {
  _waiting[index_of(id)] = false;
  _items[index_of(id)].reset();
}

void WaitingReminders::forget_disabled(const SchedulePlan& plan) {
  for (const Category& row : CATEGORIES) {
    if (!plan.of(row.id).enabled)
      forget(row.id);
  }
}

void WaitingReminders::clear() {
  _waiting.fill(false);
  _items.fill(std::nullopt);
}

bool Hold::waiting() const {
  return _waiting.any();
}

std::optional<BusyReason> Hold::holding() const {
  return _holding;
}

void Hold::forget(CategoryId id) {
  _waiting.forget(id);
  if (!waiting())
    _holding.reset();
}

// Leaves _next_showing and _stuck alone, so the spacing and a source taken as stuck outlive the
// clearing.
void Hold::forget_all() {
  _waiting.clear();
  _holding.reset();
  _held_since.reset();
}

// Reaching the limit is enough: a wait begun at 1000 with a limit of 600 is outlasted at 1600.
// False while no wait has begun.
bool Hold::outlasted(const BusyReason& reason, double now) const {
  return _held_since && now - *_held_since >= reason.hold_limit_seconds;
}

bool Hold::holds(const std::optional<BusyReason>& reason, double now) const {
  return reason && reason != _stuck && !outlasted(*reason, now);
}

void Hold::follow_stuck(HoldStep& result, const std::optional<BusyReason>& busy, double now,
                        const std::vector<CategoryId>& due) {
  if (due.empty() && !waiting())
    return;  // the sources were not asked
  // Any different reading lifts the mark, a free one included.
  if (busy != _stuck)
    _stuck.reset();
  // Setting _stuck makes this condition false on later steps with the same reading, so the line is
  // given once.
  if (busy && !_stuck && busy->stuck_line && outlasted(*busy, now)) {
    _stuck = busy;
    result.stuck_line = busy->stuck_line;
  }
}

void Hold::add(const std::vector<CategoryId>& due) {
  for (CategoryId id : due)
    _waiting.add(id);
}

std::vector<CategoryId> Hold::take_all() {
  std::vector<CategoryId> taken;
  while (std::optional<CategoryId> first = _waiting.take_first())
    taken.push_back(*first);
  return taken;
}

void Hold::show(HoldStep& result, const std::vector<CategoryId>& shown) {
  for (CategoryId id : shown) {
    result.shown.push_back(id);
    result.repeated[index_of(id)] = _waiting.take_item(id);
  }
}

// The person free: those due now that do not wait, and the first that waits once the spacing
// since the last one from the hold has passed, in catalog order.
void Hold::show_when_free(HoldStep& result, double now, const std::vector<CategoryId>& due) {
  // A category both due and waiting keeps its turn, so the flags are read before take_first clears
  // one. With eye waiting, eye and water due at 100 and _next_showing at 130, water shows now and
  // eye at 130, which moves the next turn to 190.
  PerCategory<bool> shown{};
  for (CategoryId id : due)
    shown[index_of(id)] = !_waiting.has(id);
  if (now >= _next_showing) {
    if (const std::optional<CategoryId> first = _waiting.take_first()) {
      shown[index_of(*first)] = true;
      _next_showing = now + SHOWING_SPACING_SECONDS;
    }
  }
  std::vector<CategoryId> in_order;
  for (const Category& row : CATEGORIES) {
    if (shown[index_of(row.id)])
      in_order.push_back(row.id);
  }
  show(result, in_order);
  if (waiting())
    result.wake_at = _next_showing;
}

HoldStep Hold::step(const SchedulePlan& plan, double now, const std::optional<BusyReason>& busy,
                    bool away, const std::vector<CategoryId>& due,
                    const PerCategory<std::optional<std::size_t>>& repeated) {
  _waiting.keep_items(due, repeated);
  _waiting.forget_disabled(plan);
  HoldStep result;
  follow_stuck(result, busy, now, due);
  // Absence outranks a busy source: the waiting reminders then leave the hold.
  if (holds(busy, now) && !away) {
    add(due);
    _holding = waiting() ? busy : std::nullopt;
    if (_holding) {
      // Later arrivals do not prolong the limit, which runs from the first.
      _held_since = _held_since.value_or(now);
      result.wake_at = now + BUSY_RECHECK_SECONDS;
    }
    return result;
  }
  _holding.reset();
  if (away) {
    result.to_absence = take_all();
    // take_all cleared only the flags; this drops the kept items too.
    for (CategoryId id : result.to_absence)
      _waiting.forget(id);
    show(result, due);
  } else {
    show_when_free(result, now, due);
  }
  // While spaced reminders remain, the start stays, so a source that turns busy again gets no
  // fresh limit.
  if (!waiting())
    _held_since.reset();
  return result;
}

}  // namespace tessaloon

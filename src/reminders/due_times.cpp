#include "reminders/due_times.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaloon {

namespace {

// Beyond this the minute arithmetic would lose its seconds; such a countdown never shows a change.
constexpr double LONGEST_SHOWN_COUNTDOWN = 1e9;

// The next moment after now at which "через N мин" (N rounded up) changes for a countdown due at
// due, or due itself in its last minute.
double next_minute_boundary(double due, double now) {
  double remaining = due - now;
  if (remaining <= 60 || remaining > LONGEST_SHOWN_COUNTDOWN)
    return due;
  return due - 60 * (std::ceil(remaining / 60) - 1);
}

}  // namespace

bool counts_as_away(std::optional<double> idle) {
  return idle && *idle >= AWAY_AFTER_SECONDS;
}

DueTimes::DueTimes(double now, NextMidnight next_midnight, LocalMomentOf local_moment)
    : _next_midnight(std::move(next_midnight)), _local_moment(std::move(local_moment)) {
  reset_all(now);
}

void DueTimes::reset_all(double now) {
  PerCategory<double> starts;
  starts.fill(now);
  reset_all(starts);
}

void DueTimes::reset_all(const PerCategory<double>& starts) {
  _last_fired = starts;
  _away = false;
  _owed.fill(false);
  _snoozed.fill(std::nullopt);
}

void DueTimes::snooze(CategoryId id, double until, std::size_t item) {
  _snoozed[index_of(id)] = Snooze{until, item};
}

std::optional<double> DueTimes::snoozed_until(CategoryId id) const {
  const std::optional<Snooze>& snoozed = _snoozed[index_of(id)];
  return snoozed ? std::optional(snoozed->until) : std::nullopt;
}

void DueTimes::forget_switched_off_snoozes(const SchedulePlan& plan) {
  for (const Category& row : CATEGORIES) {
    if (!plan.of(row.id).enabled)
      _snoozed[index_of(row.id)].reset();
  }
}

void DueTimes::reset_timer(CategoryId id, double now) {
  _last_fired[index_of(id)] = now;
  _owed[index_of(id)] = false;
}

void DueTimes::pause(TimedPause timed) {
  _timed_pause = timed;
}

void DueTimes::end_timed_pause() {
  _timed_pause.reset();
}

std::optional<TimedPause> DueTimes::timed_pause(double now) const {
  if (_timed_pause && now < _timed_pause->end)
    return _timed_pause;
  return std::nullopt;
}

double DueTimes::due_at(CategoryId id, const SchedulePlan& plan) const {
  if (const std::optional<double> until = snoozed_until(id))
    return *until;
  return _last_fired[index_of(id)] + plan.of(id).interval_seconds;
}

std::optional<OffHours> DueTimes::off_hours(const SchedulePlan& plan, double now) const {
  if (!plan.work_hours.enabled)
    return std::nullopt;
  return tessaloon::off_hours(plan.work_hours, _local_moment(now));
}

// Held by the person's choice: nothing falls due and nothing is owed meanwhile.
bool DueTimes::held(const SchedulePlan& plan, double now) const {
  return plan.paused || timed_pause(now).has_value() || off_hours(plan, now).has_value();
}

void DueTimes::owe_after_absence(const std::vector<CategoryId>& ids) {
  if (ids.empty())
    return;
  _away = true;
  for (CategoryId id : ids)
    _owed[index_of(id)] = _owed[index_of(id)] || category(id).counts_through_absence;
}

bool DueTimes::wants_idle(const SchedulePlan& plan, double now) const {
  if (held(plan, now))
    return false;
  if (_away || owes_any())
    return true;
  for (const Category& row : CATEGORIES) {
    if (plan.of(row.id).enabled && now >= due_at(row.id, plan))
      return true;
  }
  return false;
}

bool DueTimes::owes_any() const {
  return std::find(_owed.begin(), _owed.end(), true) != _owed.end();
}

void DueTimes::keep_what_fell_due_in_absence(const SchedulePlan& plan, double now) {
  for (const Category& row : CATEGORIES) {
    if (row.counts_through_absence && plan.of(row.id).enabled && now >= due_at(row.id, plan))
      _owed[index_of(row.id)] = true;
  }
}

// The clock set back: a countdown that would start in the future starts now, and a timed pause
// and a snooze keep the time they had left, counting what passed on the steady clock since the
// last step.
void DueTimes::correct_clock_changes(double now, double steady) {
  for (double& start : _last_fired)
    start = std::min(start, now);
  const std::optional<Reading> last = std::exchange(_last_step, Reading{now, steady});
  if (!last || now >= last->wall)
    return;
  const double set_back = last->wall + (steady - last->steady) - now;
  for (std::optional<Snooze>& snoozed : _snoozed) {
    if (snoozed)
      snoozed->until -= set_back;
  }
  if (!_timed_pause)
    return;
  if (_timed_pause->until_end_of_day)
    _timed_pause->end = _next_midnight(now);
  else
    _timed_pause->end -= set_back;
}

void DueTimes::restart_after_sleep(const SchedulePlan& plan, double now) {
  keep_what_fell_due_in_absence(plan, now);
  _last_fired.fill(now);
  _away = false;
}

// The one restart at the end of a hold of the person's choice: a pause, or the start of working
// hours.
void DueTimes::restart_after_pause(double now) {
  reset_all(now);
}

// A category that counts through an absence goes on; the others restart from the return.
void DueTimes::come_back(double returned_at) {
  for (const Category& row : CATEGORIES) {
    if (!row.counts_through_absence)
      _last_fired[index_of(row.id)] = returned_at;
  }
  _away = false;
}

double DueTimes::next_wake(const SchedulePlan& plan, double now) const {
  double wake = now + LONGEST_WAIT_SECONDS;
  if (_away)
    return wake;
  for (const Category& row : CATEGORIES) {
    if (plan.of(row.id).enabled)
      wake = std::min(wake, next_minute_boundary(due_at(row.id, plan), now));
  }
  return wake;
}

StepResult DueTimes::step(const SchedulePlan& plan, double now, std::optional<double> idle,
                          double steady) {
  correct_clock_changes(now, steady);
  forget_switched_off_snoozes(plan);
  if (_aimed_at && now > *_aimed_at + SLEPT_AFTER_SECONDS)
    restart_after_sleep(plan, now);
  if (_timed_pause && now >= _timed_pause->end)
    _timed_pause.reset();

  StepResult result;
  if (held(plan, now)) {
    _was_held = true;
    _away = false;
    _owed.fill(false);
    result.wake_at = now + LONGEST_WAIT_SECONDS;
    if (_timed_pause && !plan.paused)
      result.wake_at = std::min(result.wake_at, _timed_pause->end);
    if (off_hours(plan, now))  // working hours start on a whole minute of the local clock
      result.wake_at = std::min(result.wake_at, (std::floor(now / 60) + 1) * 60);
    _aimed_at = result.wake_at;
    return result;
  }
  if (std::exchange(_was_held, false))
    restart_after_pause(now);

  const bool away = counts_as_away(idle);
  if (away && wants_idle(plan, now)) {
    _away = true;
    keep_what_fell_due_in_absence(plan, now);
    result.wake_at = next_wake(plan, now);
    _aimed_at = result.wake_at;
    return result;
  }
  if (_away)
    come_back(idle ? now - *idle : now);

  for (const Category& row : CATEGORIES) {
    if (!plan.of(row.id).enabled)
      continue;
    const std::size_t i = index_of(row.id);
    if (now >= due_at(row.id, plan) || _owed[i]) {
      _last_fired[i] = now;
      result.due.push_back(row.id);
      if (const std::optional<Snooze> snoozed = std::exchange(_snoozed[i], std::nullopt))
        result.repeated[i] = snoozed->item;
    }
  }
  _owed.fill(false);
  result.wake_at = next_wake(plan, now);
  _aimed_at = result.wake_at;
  return result;
}

}  // namespace tessaloon

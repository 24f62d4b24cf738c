#include "reminders/due_times.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reminders/exercises.h"

namespace tessaloon {

namespace {

constexpr std::size_t WATER = 3;
static_assert(CATEGORIES.size() == CATEGORY_COUNT);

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

DueTimes::DueTimes(double now, NextMidnight next_midnight)
    : _next_midnight(std::move(next_midnight)) {
  reset_all(now);
}

void DueTimes::reset_all(double now) {
  std::array<double, CATEGORY_COUNT> starts;
  starts.fill(now);
  reset_all(starts);
}

void DueTimes::reset_all(const std::array<double, CATEGORY_COUNT>& starts) {
  _last_fired = starts;
  _away = false;
  _water_owed = false;
}

void DueTimes::reset_timer(std::size_t index, double now) {
  _last_fired.at(index) = now;
  if (index == WATER)
    _water_owed = false;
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

double DueTimes::due_at(std::size_t index, const SchedulePlan& plan) const {
  return _last_fired.at(index) + plan.categories.at(index).interval_seconds;
}

bool DueTimes::held(const SchedulePlan& plan, double now) const {
  return plan.paused || timed_pause(now).has_value();
}

bool DueTimes::wants_idle(const SchedulePlan& plan, double now) const {
  if (held(plan, now))
    return false;
  if (_away || _water_owed)
    return true;
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    if (plan.categories[i].enabled && now >= due_at(i, plan))
      return true;
  }
  return false;
}

// The clock set back: a countdown that would start in the future starts now, and a timed pause
// keeps the time it had left, counting what passed on the steady clock since the last step.
void DueTimes::correct_clock_changes(double now, double steady) {
  for (double& start : _last_fired)
    start = std::min(start, now);
  const std::optional<Reading> last = std::exchange(_last_step, Reading{now, steady});
  if (!last || now >= last->wall || !_timed_pause)
    return;
  const double set_back = last->wall + (steady - last->steady) - now;
  if (_timed_pause->until_end_of_day)
    _timed_pause->end = _next_midnight(now);
  else
    _timed_pause->end -= set_back;
}

void DueTimes::restart_after_sleep(const SchedulePlan& plan, double now) {
  if (plan.categories[WATER].enabled && now >= due_at(WATER, plan))
    _water_owed = true;
  _last_fired.fill(now);
  _away = false;
}

void DueTimes::restart_after_pause(double now) {
  reset_all(now);
}

// Water goes on counting through an absence; the others restart from the return.
void DueTimes::come_back(double returned_at) {
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    if (i != WATER)
      _last_fired[i] = returned_at;
  }
  _away = false;
}

double DueTimes::next_wake(const SchedulePlan& plan, double now) const {
  double wake = now + LONGEST_WAIT_SECONDS;
  if (_away)
    return wake;
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    if (plan.categories[i].enabled)
      wake = std::min(wake, next_minute_boundary(due_at(i, plan), now));
  }
  return wake;
}

StepResult DueTimes::step(const SchedulePlan& plan, double now, std::optional<double> idle,
                          double steady) {
  correct_clock_changes(now, steady);
  if (_aimed_at && now > *_aimed_at + SLEPT_AFTER_SECONDS)
    restart_after_sleep(plan, now);
  if (_timed_pause && now >= _timed_pause->end)
    _timed_pause.reset();

  StepResult result;
  if (held(plan, now)) {
    _was_held = true;
    _away = false;
    _water_owed = false;
    result.wake_at = now + LONGEST_WAIT_SECONDS;
    if (_timed_pause && !plan.paused)
      result.wake_at = std::min(result.wake_at, _timed_pause->end);
    _aimed_at = result.wake_at;
    return result;
  }
  if (std::exchange(_was_held, false))
    restart_after_pause(now);

  const bool away = idle && *idle >= AWAY_AFTER_SECONDS;
  if (away && wants_idle(plan, now)) {
    _away = true;
    if (plan.categories[WATER].enabled && now >= due_at(WATER, plan))
      _water_owed = true;
    result.wake_at = next_wake(plan, now);
    _aimed_at = result.wake_at;
    return result;
  }
  if (_away)
    come_back(idle ? now - *idle : now);

  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    if (!plan.categories[i].enabled)
      continue;
    if (now >= due_at(i, plan) || (i == WATER && _water_owed)) {
      _last_fired[i] = now;
      result.due.push_back(i);
    }
  }
  _water_owed = false;
  result.wake_at = next_wake(plan, now);
  _aimed_at = result.wake_at;
  return result;
}

}  // namespace tessaloon

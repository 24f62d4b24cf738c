#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "reminders/categories.h"
#include "reminders/work_hours.h"
#include "settings/plan.h"

namespace tessaloon {

// Seconds without keyboard or mouse input after which the person counts as away.
inline constexpr double AWAY_AFTER_SECONDS = 5 * 60;
// The longest wait, so that a change of the wall clock is noticed.
inline constexpr double LONGEST_WAIT_SECONDS = 60;
// Waking this far past the aimed deadline means the machine slept or the clock moved forward.
inline constexpr double SLEPT_AFTER_SECONDS = 2 * 60;

// Whether an idle reading (seconds since the last input) means the person is away.
bool counts_as_away(std::optional<double> idle);

// A pause of the current run only: until a moment, or until the next local midnight.
struct TimedPause {
  double end = 0;
  bool until_end_of_day = false;
};

// The snoozed reminder brings back the same item.
inline constexpr double SNOOZE_SECONDS = 10 * 60;

struct StepResult {
  std::vector<CategoryId> due;  // the categories to deliver now, in catalog order
  double wake_at = 0;           // wall-clock deadline of the next wait
  // For each due category that was snoozed: the item its reminder shows again.
  PerCategory<std::optional<std::size_t>> repeated{};
};

// The first moment of the next local day after a reading.
using NextMidnight = std::function<double(double now)>;

// The countdowns of every category as plain arithmetic on wall-clock readings (seconds): no
// thread, no clock and no lock of its own, so that every rule can be tried with made-up times.
class DueTimes {
 public:
  // Every countdown starts at now; next_midnight places a pause until the end of the day anew
  // when the clock is set back; local_moment tells the working hours at each step.
  DueTimes(double now, NextMidnight next_midnight, LocalMomentOf local_moment);

  void reset_all(double now);
  // Each countdown from its own reading, in catalog order; forgets an absence and every snooze.
  void reset_all(const PerCategory<double>& starts);
  void reset_timer(CategoryId id, double now);

  // The category's next reminder falls due at until, whatever its countdown, and shows item again;
  // a later snooze replaces it. Showing it, switching the category off, a pause's end or a
  // reset_all clear it.
  void snooze(CategoryId id, double until, std::size_t item);
  // The moment the category is snoozed until, while it is.
  std::optional<double> snoozed_until(CategoryId id) const;

  // A new timed pause replaces a running one.
  void pause(TimedPause timed);
  void end_timed_pause();
  // The timed pause while it holds at now.
  std::optional<TimedPause> timed_pause(double now) const;

  // Whether a pause, lasting or timed, holds at now.
  bool held(const SchedulePlan& plan, double now) const;

  // Categories that fell due and waited while the person was away: they follow the absence
  // rules as if they had fallen due in the absence.
  void owe_after_absence(const std::vector<CategoryId>& ids);
  // Outside the plan's working hours at now: when they start next.
  std::optional<OffHours> off_hours(const SchedulePlan& plan, double now) const;

  // Whether the step at now would ask for the idle time: only when a reminder is due or the
  // person is away, never while a pause holds or outside working hours.
  bool wants_idle(const SchedulePlan& plan, double now) const;

  // Advances every countdown to now and tells what to deliver. idle is what the idle source gave
  // when wants_idle was true: seconds since the last input, or nothing when no source answers.
  // steady is a steady clock's reading taken with now, which tells how far a clock set back went.
  StepResult step(const SchedulePlan& plan, double now, std::optional<double> idle, double steady);

  // When the category's next reminder is due: by its snooze, else by its countdown.
  double due_at(CategoryId id, const SchedulePlan& plan) const;

 private:
  void correct_clock_changes(double now, double steady);
  void restart_after_sleep(const SchedulePlan& plan, double now);
  void restart_after_pause(double now);
  void keep_what_fell_due_in_absence(const SchedulePlan& plan, double now);
  bool owes_any() const;
  void forget_switched_off_snoozes(const SchedulePlan& plan);
  void come_back(double returned_at);
  double next_wake(const SchedulePlan& plan, double now) const;

  NextMidnight _next_midnight;
  LocalMomentOf _local_moment;
  // Start of each countdown: the last reminder or the last restart.
  PerCategory<double> _last_fired{};
  std::optional<TimedPause> _timed_pause;
  std::optional<double> _aimed_at;  // the deadline the last step asked the wait to aim at
  struct Reading {
    double wall;
    double steady;
  };
  std::optional<Reading> _last_step;
  bool _was_held = false;
  bool _away = false;
  // Fell due while away or asleep and counts through an absence: shown once on return.
  PerCategory<bool> _owed{};
  struct Snooze {
    double until;
    std::size_t item;
  };
  // Beside the countdown rather than moving its start, so the clock's corrections and an absence
  // leave it be.
  PerCategory<std::optional<Snooze>> _snoozed{};
};

}  // namespace tessaloon

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reminders/due_times.h"

namespace tessaloon {
namespace {

constexpr CategoryId MOVEMENT = CategoryId::movement, EYE = CategoryId::eye,
                     POSTURE = CategoryId::posture, WATER = CategoryId::water;
constexpr double MINUTE = 60;
constexpr double DAY = 24 * 60 * MINUTE;

// Local midnight of the made-up days: every multiple of a day.
double next_midnight(double now) {
  return (std::floor(now / DAY) + 1) * DAY;
}

// A made-up time zone whose local days are the made-up days shifted by offset, which changes at
// the given wall-clock moments; day 0 is a Monday.
struct MadeUpZone {
  std::vector<std::pair<double, double>> offsets{{-1e18, 0}};  // from a wall moment: seconds

  LocalMoment operator()(double wall) const {
    double offset = 0;
    for (auto [from, seconds] : offsets) {
      if (wall >= from)
        offset = seconds;
    }
    const double local = wall + offset;
    const double day = std::floor(local / DAY);
    const int weekday = static_cast<int>(std::fmod(std::fmod(day, 7) + 7, 7)) + 1;
    return {weekday, static_cast<int>((local - day * DAY) / MINUTE)};
  }
};

// The four categories on at their default intervals: 30, 20, 60 and 45 minutes.
SchedulePlan default_plan() {
  SchedulePlan plan;
  const std::pair<CategoryId, double> minutes[] = {
      {MOVEMENT, 30}, {EYE, 20}, {POSTURE, 60}, {WATER, 45}};
  for (const auto& [id, interval] : minutes)
    plan.of(id) = {true, interval * MINUTE};
  return plan;
}

struct Fired {
  double at;
  CategoryId category;
  bool operator==(const Fired&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fired& fired) {
  return out << "{" << fired.at << ", " << category(fired.category).key << "}";
}

// Drives the countdowns as the scheduler thread does: a step at each deadline a step asks for,
// the idle time asked only when the unit wants it, from a person who uses the computer in the
// given stretches of time.
class Day {
 public:
  explicit Day(double start = 0)
      : due(start, next_midnight, [this](double wall) { return zone(wall); }), next(start) {}

  DueTimes due;
  MadeUpZone zone;
  SchedulePlan plan = default_plan();
  std::vector<std::pair<double, double>> at_work{{-1e9, 1e9}};  // [from, to]: input all the while
  bool idle_source = true;
  int idle_asks = 0;
  std::vector<Fired> fired;
  std::vector<std::pair<Fired, std::size_t>> repeats;  // the snoozed ones and the item shown again
  double next;                                         // the deadline the last step aimed at
  double last_step = next;
  double steady = 0;  // the steady clock, in step with the wall clock while it is not set

  std::optional<double> idle_at(double now) const {
    if (!idle_source)
      return std::nullopt;
    double last_input = -1e9;
    for (auto [from, to] : at_work) {
      if (from <= now)
        last_input = std::max(last_input, std::min(to, now));
    }
    return now - last_input;
  }

  // One step at now, as after a wait that ended then (or a clock that jumped there). passed is
  // the time that went by since the step before: as far as the clock went forward by default.
  std::vector<CategoryId> step_at(double now, std::optional<double> passed = std::nullopt) {
    steady += passed.value_or(std::max(0.0, now - last_step));
    last_step = now;
    std::optional<double> idle;
    if (due.wants_idle(plan, now)) {
      ++idle_asks;
      idle = idle_at(now);
    }
    StepResult result = due.step(plan, now, idle, steady);
    EXPECT_GT(result.wake_at, now) << "a step must aim past its own moment";
    EXPECT_LE(result.wake_at, now + LONGEST_WAIT_SECONDS);
    next = result.wake_at;
    for (CategoryId id : result.due) {
      fired.push_back({now, id});
      if (const auto item = result.repeated[index_of(id)])
        repeats.push_back({{now, id}, *item});
    }
    return result.due;
  }

  // Every step up to and including until, each at the deadline the one before aimed at.
  void run_until(double until) {
    while (next < until)
      step_at(next);
    step_at(until);
  }

  std::vector<double> times_of(CategoryId id) const {
    std::vector<double> times;
    for (const Fired& f : fired) {
      if (f.category == id)
        times.push_back(f.at);
    }
    return times;
  }
};

TEST(DueTimes, RemindersFireAtTheirDueMomentInCatalogOrder) {
  Day day;
  day.run_until(3 * 3600);
  EXPECT_EQ(day.times_of(EYE),
            (std::vector<double>{1200, 2400, 3600, 4800, 6000, 7200, 8400, 9600, 10800}));
  EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{1800, 3600, 5400, 7200, 9000, 10800}));
  EXPECT_EQ(day.times_of(POSTURE), (std::vector<double>{3600, 7200, 10800}));
  EXPECT_EQ(day.times_of(WATER), (std::vector<double>{2700, 5400, 8100, 10800}));
  // Both fall due at 10800: catalog order.
  auto at_end = std::find(day.fired.begin(), day.fired.end(), Fired{10800, MOVEMENT});
  ASSERT_NE(at_end, day.fired.end());
  EXPECT_EQ(at_end[1], (Fired{10800, EYE}));
  std::vector<double> due_moments;
  for (const Fired& f : day.fired)
    due_moments.push_back(f.at);
  due_moments.erase(std::unique(due_moments.begin(), due_moments.end()), due_moments.end());
  EXPECT_EQ(day.idle_asks, static_cast<int>(due_moments.size()))
      << "the idle time is asked when a reminder falls due, and only then";
}

TEST(DueTimes, WaitsAimAtTheDueMomentTheMinuteBoundaryOrAMinuteAhead) {
  struct Case {
    const char* what;
    double movement_interval;
    double now;
    double wake_at;
  };
  const Case cases[] = {
      {"last minute: the due moment", 1800, 1750, 1800},
      {"\"через 2 мин\" turns to 1 at due - 60", 1800, 1700, 1740},
      {"exactly two minutes to go", 1800, 1680, 1740},
      {"far off: never more than a minute", 1e300, 100, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DueTimes due(0, next_midnight, MadeUpZone());
    SchedulePlan plan;
    plan.of(MOVEMENT) = {true, c.movement_interval};
    EXPECT_DOUBLE_EQ(due.step(plan, c.now, std::nullopt, c.now).wake_at, c.wake_at);
  }
}

TEST(DueTimes, TimeAwayIsABreak) {
  Day day;
  day.at_work = {{0, 1000}, {4000, 4000}, {4100, 1e9}};  // back at 4000 with one key press
  day.run_until(1200);
  EXPECT_EQ(day.fired, (std::vector<Fired>{{1200, EYE}})) << "idle 200 s: still at work";
  EXPECT_EQ(day.idle_asks, 1) << "asked only when the eye reminder fell due";

  day.run_until(3999);
  EXPECT_EQ(day.fired.size(), 1u) << "nothing is shown while away";
  // Away from the movement check at 1800 on, and asked about once a minute since.
  EXPECT_GE(day.idle_asks, 2 + (3999 - 1800) / 60);
  EXPECT_LE(day.idle_asks, 3 + (3999 - 1800) / 60);

  day.run_until(4000 + LONGEST_WAIT_SECONDS);
  ASSERT_EQ(day.times_of(WATER).size(), 1u) << "water due at 2700 is shown once, on return";
  const double returned_seen = day.times_of(WATER)[0];
  EXPECT_GE(returned_seen, 4000);
  EXPECT_LE(returned_seen, 4000 + LONGEST_WAIT_SECONDS);

  day.run_until(8000);
  // The others restart from the return itself (the check's moment minus the idle time).
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{1200, 5200, 6400, 7600}));
  EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{5800, 7600}));
  EXPECT_EQ(day.times_of(POSTURE), (std::vector<double>{7600}));
  EXPECT_EQ(day.times_of(WATER), (std::vector<double>{returned_seen, returned_seen + 2700}));
}

TEST(DueTimes, WaterKeepsItsCountdownThroughAnAbsenceThatEndsBeforeItFallsDue) {
  Day day;
  day.at_work = {{0, 1000}, {2000, 2000}, {2100, 1e9}};  // away at the movement check, back at 2000
  day.run_until(2600);
  EXPECT_EQ(day.fired, (std::vector<Fired>{{1200, EYE}}));
  day.run_until(4000);
  EXPECT_EQ(day.times_of(WATER), (std::vector<double>{2700})) << "counted from 0, not the return";
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{1200, 3200})) << "restarted at the return";
  EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{3800}));
}

TEST(DueTimes, WithoutAnIdleSourceAwayIsNeverSeen) {
  Day day;
  day.idle_source = false;
  day.at_work = {{0, 10}};
  day.run_until(3600);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{1200, 2400, 3600}));
  EXPECT_EQ(day.times_of(WATER), (std::vector<double>{2700}));
}

TEST(DueTimes, WaterThatFellDueWhileAwayIsShownOnceAndOnlyIfOn) {
  for (bool water_on : {true, false}) {
    SCOPED_TRACE(water_on ? "water on" : "water off");
    Day day;
    day.plan.of(WATER).enabled = water_on;
    day.at_work = {{0, 100}, {9000, 1e9}};  // away across two water intervals
    day.run_until(9000 + 2 * LONGEST_WAIT_SECONDS);
    EXPECT_EQ(day.times_of(WATER).size(), water_on ? 1u : 0u);
    EXPECT_TRUE(day.times_of(EYE).empty() && day.times_of(MOVEMENT).empty());
  }
}

TEST(DueTimes, SleepRestartsEveryCountdownFromWaking) {
  Day day;
  day.run_until(1000);
  day.step_at(10000);  // the wall clock on waking, far past the deadline the wait aimed at
  EXPECT_EQ(day.fired, (std::vector<Fired>{{10000, WATER}}))
      << "only water, due during the sleep, and once";
  day.run_until(13000);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{11200, 12400}));
  EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{11800}));
  EXPECT_EQ(day.times_of(WATER), (std::vector<double>{10000, 12700}));
}

TEST(DueTimes, ClockForwardTellsSleepFromALateWakeByTwoMinutes) {
  struct Case {
    double woke;  // the eye's wait aimed at 1200
    std::vector<Fired> fired;
  };
  const Case cases[] = {
      {1200 + SLEPT_AFTER_SECONDS, {{1200 + SLEPT_AFTER_SECONDS, EYE}}},  // just late
      {1200 + SLEPT_AFTER_SECONDS + 1, {}},                               // slept
      {4000, {{4000, WATER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.woke);
    Day day;
    day.run_until(1199);
    day.step_at(c.woke);
    EXPECT_EQ(day.fired, c.fired);
  }
}

TEST(DueTimes, ClockSetBackStartsFutureCountdownsNow) {
  Day day;
  day.run_until(1200);  // eye fired at 1200
  day.step_at(500);     // set back by 700 s
  day.run_until(2000);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{1200, 1700}));
  EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{1800})) << "its start, 0, was not ahead";
}

TEST(DueTimes, ClockSetBackKeepsWhatATimedPauseHadLeft) {
  struct Case {
    const char* name;
    TimedPause pause;
    double set_back_at, set_back_to;
    double passed;   // during the wait that ended on the clock set back
    double ends_at;  // on the clock as set back
  };
  const double pause_end = 100 + 30 * MINUTE;
  const Case cases[] = {
      {"thirty minutes, set back an hour",
       {pause_end, false},
       200,
       200 - 3600,
       0,
       pause_end - 3600},
      {"thirty minutes, set back an hour a minute into a wait",
       {pause_end, false},
       200,
       200 + MINUTE - 3600,
       MINUTE,
       pause_end - 3600},
      {"thirty minutes, set back a day", {pause_end, false}, 1000, 1000 - DAY, 0, pause_end - DAY},
      {"until the end of the day, set back into the day before", {DAY, true}, 3600, -3600, 0, 0},
      {"until the end of the day, set back within the day", {DAY, true}, 7200, 3600, 0, DAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Day day;
    day.run_until(100);
    day.due.pause(c.pause);
    day.run_until(c.set_back_at);
    day.step_at(c.set_back_to, c.passed);
    ASSERT_TRUE(day.due.timed_pause(c.set_back_to).has_value());
    EXPECT_EQ(day.due.timed_pause(c.set_back_to)->end, c.ends_at);
    EXPECT_LE(day.next, c.ends_at) << "the wait aims no later than the pause's end";
    day.run_until(c.ends_at);
    EXPECT_FALSE(day.due.timed_pause(c.ends_at).has_value());
    day.run_until(c.ends_at + 20 * MINUTE);
    EXPECT_EQ(day.times_of(EYE), (std::vector<double>{c.ends_at + 20 * MINUTE}));
  }
}

TEST(DueTimes, TimedPauseHoldsEverythingAndRestartsEveryCountdownWhenItEnds) {
  Day day;
  day.at_work = {{0, 1e9}};
  day.run_until(100);
  day.due.pause({100 + 30 * MINUTE, false});
  day.step_at(100);
  EXPECT_EQ(day.next, 100 + LONGEST_WAIT_SECONDS);
  day.run_until(1899);
  EXPECT_TRUE(day.fired.empty());
  EXPECT_EQ(day.idle_asks, 0) << "the idle time is not asked while a pause holds";
  EXPECT_EQ(day.next, 1900) << "the last wait of the pause aims at its end";
  day.run_until(5000);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{3100, 4300}));
  EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{3700}));
}

TEST(DueTimes, TheTwoPausesAreIndependent) {
  Day day;
  day.due.pause({1000, false});
  day.plan.paused = true;
  day.run_until(2000);  // the timed one is over, the lasting one holds
  EXPECT_FALSE(day.due.timed_pause(2000).has_value());
  day.plan.paused = false;
  day.step_at(2000);  // unticked at 2000: the change wakes the scheduler
  day.run_until(3199);
  EXPECT_TRUE(day.fired.empty()) << "no burst of the reminders held since 0";
  day.run_until(3200);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{3200}));

  day.due.pause({9000, false});  // a new pause, replaced by a shorter one, then ended early
  day.due.pause({8000, false});
  EXPECT_EQ(day.due.timed_pause(3300)->end, 8000);
  day.run_until(3300);
  day.due.end_timed_pause();
  day.step_at(3300);
  day.run_until(3300 + 1200);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{3200, 4500}));
}

TEST(DueTimes, ResetAllForgetsAnAbsenceAndTheWaterItOwed) {
  Day day;
  day.at_work = {{0, 10}};
  day.run_until(2800);  // away since the eye check at 1200; water fell due at 2700
  day.due.reset_all(2800);
  day.idle_source = false;
  day.run_until(4000);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{4000}));
  EXPECT_TRUE(day.times_of(WATER).empty()) << "a save restarts water too";
}

// The eye reminder shown at 1200 is snoozed at 1300: due again at 1900, whatever its interval.
class Snoozed : public Day {
 public:
  explicit Snoozed(double eye_minutes = 20) {
    plan.of(EYE).interval_seconds = eye_minutes * MINUTE;
    run_until(eye_minutes * MINUTE);
    run_until(1300);
    due.snooze(EYE, 1300 + SNOOZE_SECONDS, 7);
    step_at(1300);
  }
};

TEST(Snooze, BringsTheCategoryBackTenMinutesAfterTheClickWithTheSameItem) {
  const struct {
    const char* what;
    double eye_minutes;
    std::vector<double> eye;
  } cases[] = {
      {"shorter than the interval", 20, {1200, 1900, 3100}},
      {"longer than the interval", 5, {300, 600, 900, 1200, 1900, 2200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Snoozed day(c.eye_minutes);
    EXPECT_EQ(day.due.due_at(EYE, day.plan), 1900) << "the status shows the snooze";
    day.run_until(c.eye.back());
    EXPECT_EQ(day.times_of(EYE), c.eye) << "the countdown restarts from the snoozed one";
    EXPECT_EQ(day.repeats, (std::vector<std::pair<Fired, std::size_t>>{{{1900, EYE}, 7}}));
    EXPECT_EQ(day.times_of(MOVEMENT), (std::vector<double>{1800})) << "the others are untouched";
    EXPECT_FALSE(day.due.snoozed_until(EYE).has_value()) << "showing it clears the snooze";
  }
}

TEST(Snooze, AgainSnoozesAgain) {
  Snoozed day;
  day.run_until(1400);
  day.due.snooze(EYE, 1400 + SNOOZE_SECONDS, 7);  // before it came back
  day.run_until(2000);
  day.due.snooze(EYE, 2100 + SNOOZE_SECONDS, 7);  // after it came back
  day.run_until(2700);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{1200, 2000, 2700}));
  EXPECT_EQ(day.repeats.size(), 2u);
}

TEST(Snooze, SurvivesTheClockSetBackAndAnAbsence) {
  Snoozed set_back;
  set_back.run_until(1400);
  set_back.step_at(1400 - 3600, 0);  // 500 s of the snooze left
  set_back.run_until(-1701);
  EXPECT_EQ(set_back.times_of(EYE), (std::vector<double>{1200}));
  set_back.run_until(-1700);
  EXPECT_EQ(set_back.times_of(EYE), (std::vector<double>{1200, -1700}));

  Snoozed away;
  away.at_work = {{0, 1350}, {2500, 1e9}};
  away.run_until(2499);
  EXPECT_EQ(away.times_of(EYE), (std::vector<double>{1200})) << "nothing shows while away";
  away.run_until(2500 + LONGEST_WAIT_SECONDS);
  ASSERT_EQ(away.repeats.size(), 1u) << "shown once on return";
  EXPECT_GE(away.repeats[0].first.at, 2500);
}

TEST(Snooze, SaveAPausesEndAndSwitchingTheCategoryOffClearIt) {
  const struct {
    const char* what;
    void (*clear)(Day& day);
    double eye_next;
  } cases[] = {
      {"save", [](Day& day) { day.due.reset_all(1400); }, 2600},
      {"a pause's end",
       [](Day& day) {
         day.due.pause({1500, false});
         day.run_until(1500);
       },
       2700},
      {"switching it off",
       [](Day& day) {
         day.plan.of(EYE).enabled = false;
         day.step_at(1400);
         day.plan.of(EYE).enabled = true;
       },
       2400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Snoozed day;
    day.run_until(1400);
    c.clear(day);
    EXPECT_FALSE(day.due.snoozed_until(EYE).has_value());
    day.run_until(c.eye_next);
    EXPECT_EQ(day.times_of(EYE), (std::vector<double>{1200, c.eye_next}));
    EXPECT_TRUE(day.repeats.empty());
  }
}

constexpr double HOUR = 60 * MINUTE;

WorkHours hours(int from_minute, int to_minute, std::array<bool, 7> days) {
  return {true, days, from_minute, to_minute};
}

constexpr std::array<bool, 7> MONDAY_TO_FRIDAY{true, true, true, true, true, false, false};
constexpr std::array<bool, 7> SATURDAY{false, false, false, false, false, true, false};

TEST(DueTimes, OutsideWorkingHoursNothingIsShownOrOwedAndTheirStartRestartsEveryCountdown) {
  Day day;  // Monday 00:00
  day.plan.work_hours = hours(1 * 60, 10 * 60, MONDAY_TO_FRIDAY);
  day.at_work = {{-1e9, 1000}};  // away through the night: water would be owed after a break
  day.run_until(HOUR - MINUTE);
  EXPECT_TRUE(day.fired.empty());
  EXPECT_EQ(day.idle_asks, 0) << "the idle time is not asked outside working hours";
  EXPECT_EQ(day.next, HOUR) << "the last wait aims at the start of the hours";
  day.at_work = {{HOUR, 1e9}};
  day.run_until(3 * HOUR);
  EXPECT_EQ(day.times_of(EYE).front(), HOUR + 20 * MINUTE);
  EXPECT_EQ(day.times_of(WATER).front(), HOUR + 45 * MINUTE) << "nothing owed from the night";
  day.run_until(10 * HOUR + 30 * MINUTE);
  EXPECT_EQ(day.times_of(EYE).back(), 10 * HOUR - 20 * MINUTE) << "none at or after the end";
  const std::optional<OffHours> off = day.due.off_hours(day.plan, 10 * HOUR);
  ASSERT_TRUE(off && off->next_start);
  EXPECT_EQ(off->next_start->iso_weekday, 2);
  EXPECT_EQ(off->next_start->minute, 60);
}

TEST(DueTimes, AClockSetBackOutOfWorkingHoursHoldsUntilTheyStartAgain) {
  Day day(10 * HOUR);  // Monday 10:00, inside 09:00-18:00
  day.plan.work_hours = hours(9 * 60, 18 * 60, MONDAY_TO_FRIDAY);
  day.run_until(10 * HOUR + 30 * MINUTE);
  EXPECT_EQ(day.times_of(EYE), (std::vector<double>{10 * HOUR + 20 * MINUTE}));
  day.step_at(8 * HOUR + 30 * MINUTE);  // set back to 08:30
  EXPECT_TRUE(day.due.off_hours(day.plan, 8 * HOUR + 30 * MINUTE));
  day.run_until(9 * HOUR + 30 * MINUTE);
  EXPECT_EQ(day.times_of(EYE),
            (std::vector<double>{10 * HOUR + 20 * MINUTE, 9 * HOUR + 20 * MINUTE}));

  Day inside(10 * HOUR);  // set back and still inside: the countdowns go on from the reading
  inside.plan.work_hours = day.plan.work_hours;
  inside.step_at(10 * HOUR + 10 * MINUTE);
  inside.step_at(9 * HOUR + 30 * MINUTE);
  EXPECT_FALSE(inside.due.off_hours(inside.plan, 9 * HOUR + 30 * MINUTE));
  inside.run_until(10 * HOUR);
  EXPECT_EQ(inside.times_of(EYE), (std::vector<double>{9 * HOUR + 50 * MINUTE}));
}

// The wall-clock stretch a Saturday night's 22:00-06:00 spans when the clocks change at Sunday
// 02:00 (forward) or 03:00 (back), as the countdowns see it minute by minute.
TEST(DueTimes, WorkingHoursFollowTheLocalClockAcrossDaylightSavingChanges) {
  struct Case {
    const char* what;
    double offset_before, offset_after, change_at;
    double starts_at, ends_at;
  };
  const double sunday = 6 * DAY;
  const Case cases[] = {
      {"forward: seven hours", HOUR, 2 * HOUR, sunday + HOUR, 5 * DAY + 21 * HOUR,
       sunday + 4 * HOUR},
      {"back: nine hours", 2 * HOUR, HOUR, sunday + HOUR, 5 * DAY + 20 * HOUR, sunday + 5 * HOUR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Day day(5 * DAY + 12 * HOUR);
    day.zone.offsets = {{-1e18, c.offset_before}, {c.change_at, c.offset_after}};
    day.plan.work_hours = hours(22 * 60, 6 * 60, SATURDAY);
    std::vector<double> inside;
    for (double t = 5 * DAY + 12 * HOUR; t < sunday + 12 * HOUR; t += MINUTE) {
      if (!day.due.off_hours(day.plan, t))
        inside.push_back(t);
    }
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside.front(), c.starts_at);
    EXPECT_EQ(inside.back() + MINUTE, c.ends_at);
    EXPECT_EQ(inside.size(), static_cast<std::size_t>((c.ends_at - c.starts_at) / MINUTE))
        << "one unbroken stretch";
    day.run_until(sunday + 12 * HOUR);
    ASSERT_FALSE(day.times_of(EYE).empty());
    EXPECT_EQ(day.times_of(EYE).front(), c.starts_at + 20 * MINUTE);
    EXPECT_LT(day.times_of(EYE).back(), c.ends_at);
  }
}

TEST(DueTimes, AStartInsideTheSkippedHourBeginsAtTheJump) {
  Day day(5 * DAY + 23 * HOUR);  // Saturday 23:00 local, +1 h; Sunday 02:00 becomes 03:00
  day.zone.offsets = {{-1e18, HOUR}, {6 * DAY + HOUR, 2 * HOUR}};
  day.plan.work_hours =
      hours(2 * 60 + 30, 5 * 60, {false, false, false, false, false, false, true});
  EXPECT_TRUE(day.due.off_hours(day.plan, 6 * DAY + HOUR - MINUTE));
  EXPECT_FALSE(day.due.off_hours(day.plan, 6 * DAY + HOUR)) << "03:00 is past 02:30";
}

}  // namespace
}  // namespace tessaloon

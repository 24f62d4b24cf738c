/*
 * Runs the reminder scheduler under a clock, a settings record and idle and busy answers that the
 * tests control, and checks which categories are shown and when. Most tests make passes by hand on
 * their own thread: tick_at sets the clock and runs one pass, and advance_to follows the deadlines
 * the passes return, as the scheduler's thread would. A few start the real thread to check waking,
 * stopping and destruction. A delivery goes through the fixture's sink, which turns the title back
 * into a category key and records it for the comparison. A scheduler has to be created before the
 * first pass, with the clock already at its starting time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/local_time.h"
#include "reminders/categories.h"
#include "reminders/scheduler.h"
#include "reminders/typing_pause.h"
#include "support/eventually.h"
#include "support/scoped_time_zone.h"
#include "support/shared_record.h"

namespace tessaloon {
namespace {

using Keys = std::vector<std::string>;
// Catalog order, which is also the order in which one pass shows several categories that are due
// together.
const Keys ALL = {"movement", "eye", "posture", "water"};

// Time under the test's control; each reading may move it on by step.
struct FakeClock {
  // Atomic, since a started scheduler reads the clock on its own thread while the test moves it.
  std::atomic<double> now{0};
  std::atomic<double> step{0};
  std::atomic<int> reads{0};

  WallClock function() {
    // The returned function refers to this clock rather than copying it, so later changes to now
    // and step reach the scheduler, and the clock has to outlive its use.
    return [this] {
      ++reads;
      // fetch_add returns the time before the step: with now at 0 and step 1, four readings give
      // 0, 1, 2 and 3 and leave now at 4.
      return now.fetch_add(step.load());
    };
  }
};

// A delivered Reminder is recognised by its title, so this relies on the titles differing between
// categories.
std::string category_of_title(const std::string& title) {
  for (const Category& row : CATEGORIES) {
    if (row.reminder_title.source == title)
      return std::string(row.key);
  }
  // No expected key equals this text, so an unknown title fails the comparison and shows itself in
  // the message.
  return "unknown title: " + title;
}

using test::eventually;

class SchedulerTest : public testing::Test {
 protected:
  // Never saved, so it needs no file.
  std::shared_ptr<SharedConfig> shared = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "");
  FakeClock clock;
  // Guards delivered and reminders, which the sink fills on whichever thread runs the pass.
  std::mutex delivered_mutex;
  Keys delivered;
  std::vector<Reminder> reminders;  // as delivered, beside their keys
  // Lets a test wait for a started thread's first pass and check that no other followed.
  std::atomic<int> plan_reads{0};
  // Called in each delivery, after it is recorded.
  std::function<void(const std::string& category)> on_delivery;
  std::atomic<int> idle_asks{0};
  // What the idle source answers: at work by default, between two sentences.
  std::atomic<double> idle_seconds{TYPING_PAUSE_SECONDS};
  std::atomic<int> busy_asks{0};
  std::optional<BusyReason> busy;  // what the busy source answers; read on the test's thread
  // Optional so that a test can choose the clock's time and the sources first, and replace the
  // scheduler partway through.
  std::optional<Scheduler> scheduler;
  std::optional<double> next_wake;  // the deadline the last pass aimed at

  // Gives the settings without taking the record's lock. The tests that start a thread leave the
  // settings alone; the others change them between passes.
  Config& cfg() { return test::unlocked_record(*shared); }

  void enable_only(const Keys& keys) {
    for (const Category& row : CATEGORIES) {
      const std::string key(row.key);
      // Writes false as well as true, so a second call replaces the earlier choice instead of
      // adding to it.
      cfg()["enabled"][key] = std::find(keys.begin(), keys.end(), key) != keys.end();
    }
  }

  PlanSource plans() {
    return [this, source = plan_source(shared)] {
      // Counted before the source is called, so the count shows that a pass has begun, not that it
      // has ended.
      ++plan_reads;
      return source();
    };
  }

  ReminderSink sink() {
    return [this](const Reminder& reminder) {
      std::string key = category_of_title(reminder.title);
      {
        // The lock covers just the recording. It is released before on_delivery, which may block
        // for long or throw; the reminder is then already in the lists, so a failed delivery still
        // shows up in what tick_at returns.
        std::lock_guard lock(delivered_mutex);
        delivered.push_back(key);
        reminders.push_back(reminder);
      }
      if (on_delivery)
        on_delivery(key);
    };
  }

  platform::IdleTime idle() {
    return [this]() -> std::optional<double> {
      ++idle_asks;
      return idle_seconds.load();
    };
  }

  platform::BusySource busy_source() {
    return [this] {
      ++busy_asks;
      return busy;
    };
  }

  Scheduler& create_at(double time) {
    // The clock is set before the constructor runs, because that is where the countdowns take
    // their starting time. The old deadline is dropped as it belonged to the previous scheduler;
    // until the next pass, advance_to has none to follow.
    clock.now = time;
    next_wake.reset();
    return scheduler.emplace(plans(), clock.function(), sink(), idle(), busy_source());
  }

  // A scheduler whose thread waits on the real clock's time, as the program's does.
  Scheduler& create_now() { return create_at(system_wall_clock()); }

  // Copies under the lock what was added after the first before entries, so the caller can compare
  // it without holding anything.
  Keys delivered_since(std::size_t before) {
    std::lock_guard lock(delivered_mutex);
    return Keys(delivered.begin() + static_cast<std::ptrdiff_t>(before), delivered.end());
  }

  // The categories delivered by one pass at the given time, as after a wait that ended then
  // (or a clock that jumped there).
  Keys tick_at(double time) {
    clock.now = time;
    // Deliveries are made within tick() on this same thread, so all that lies beyond the old size
    // belongs to this pass.
    std::size_t before = delivered.size();
    next_wake = scheduler->tick();
    return delivered_since(before);
  }

  // The categories delivered by the passes up to time, each at the deadline the last one aimed
  // at, as the thread runs them.
  Keys advance_to(double time) {
    // Far more passes than any test needs (a few hundred): a wake that never moves on ends the
    // test here, not at the run's timeout.
    constexpr int MOST_PASSES = 10'000;
    std::size_t before = delivered.size();
    // Runs the deadlines strictly before time, leaving one that equals it to the final tick_at, so
    // no moment gets two passes. Without a deadline, as right after create_at, there is a single
    // pass at time itself.
    for (int passes = 0; next_wake && *next_wake < time; ++passes) {
      if (passes == MOST_PASSES) {
        throw std::runtime_error(std::to_string(MOST_PASSES) + " passes did not reach " +
                                 std::to_string(time) + "; the last aimed at " +
                                 std::to_string(*next_wake));
      }
      tick_at(*next_wake);
    }
    tick_at(time);
    return delivered_since(before);
  }

  Keys delivered_so_far() {
    std::lock_guard lock(delivered_mutex);
    return delivered;
  }
};

// With the clock moving a second at each reading, the constructor's four readings start movement
// at 0, eye at 1, posture at 2 and water at 3. Their first reminders at 1800, 1201, 3602 and 2703
// therefore show both the interval and that each category took its own reading.
TEST_F(SchedulerTest, FirstRemindersComeOneFullIntervalAfterConstruction) {
  clock.step = 1;  // so each category's start time shows which reading it got
  create_at(0);
  // Stopped again before the passes, which would otherwise push the clock on themselves.
  clock.step = 0;
  EXPECT_EQ(clock.reads, static_cast<int>(CATEGORY_COUNT));
  std::map<std::string, int> first_fired;
  // Starts at 4, where the four readings have left the clock, so that time does not run backwards.
  for (int second = 4; second <= 3602; ++second) {
    // emplace keeps the first time for a key, so eye's second showing does not overwrite 1201.
    for (const std::string& key : advance_to(second))
      first_fired.emplace(key, second);
  }
  std::map<std::string, int> expected = {
      {"movement", 1800}, {"eye", 1201}, {"posture", 3602}, {"water", 2703}};
  EXPECT_EQ(first_fired, expected);
}

TEST_F(SchedulerTest, SecondTicksFireExactlyAtEachIntervalAndReadTheClockOnce) {
  enable_only({"movement"});
  create_at(0);
  std::vector<int> fired_at;
  for (int second = 1; second <= 3600; ++second) {
    int reads_before = clock.reads;
    if (!advance_to(second).empty())
      fired_at.push_back(second);
    // The category's deadlines fall on whole seconds, so advance_to makes one pass per step, and
    // that pass must judge everything by one reading.
    ASSERT_EQ(clock.reads - reads_before, 1);
  }
  EXPECT_EQ(fired_at, (std::vector<int>{1800, 3600}));
}

TEST_F(SchedulerTest, NextIntervalCountsFromTheLateTick) {
  enable_only({"movement"});
  create_at(0);
  // The pass comes 5.5 s late, and the next interval runs from the showing: 1805.5 + 1800 is
  // 3605.5, not 3600.
  EXPECT_EQ(tick_at(1805.5), Keys{"movement"});
  EXPECT_EQ(advance_to(3605), Keys{});
  EXPECT_EQ(advance_to(3605.5), Keys{"movement"});
}

TEST_F(SchedulerTest, DisabledCategoryTimerDoesNotMove) {
  enable_only({});
  create_at(0);
  EXPECT_EQ(advance_to(1800), Keys{});
  EXPECT_EQ(advance_to(5000), Keys{});
  enable_only({"movement"});
  // The countdown still starts at 0, so once enabled the category is long overdue and shows at the
  // next pass. From there it runs normally: 5001 + 1800 is 6801.
  EXPECT_EQ(advance_to(5001), Keys{"movement"});
  EXPECT_EQ(advance_to(6800), Keys{});
  EXPECT_EQ(advance_to(6801), Keys{"movement"});
}

TEST_F(SchedulerTest, ThreeHourPauseEndsWithNoBurstAndEveryCountdownRestarted) {
  create_at(0);
  cfg()["paused"] = true;
  EXPECT_EQ(advance_to(10800), Keys{});
  EXPECT_EQ(idle_asks, 0) << "the idle time is not asked while paused";
  cfg()["paused"] = false;
  // The countdowns restart at the end of the pause, 10800, which puts eye at 12000 and movement at
  // 12600. If they had run on, all four would be due in this pass.
  EXPECT_EQ(tick_at(10800), Keys{});
  EXPECT_EQ(advance_to(11999), Keys{});
  EXPECT_EQ(advance_to(12000), Keys{"eye"});
  EXPECT_EQ(advance_to(12599), Keys{});
  EXPECT_EQ(advance_to(12600), Keys{"movement"});
}

TEST_F(SchedulerTest, ResetAllRestartsEveryTimerAndResetTimerOnlyItsOwn) {
  create_at(0);
  advance_to(1000);
  // Moves all due times to 1000 plus their interval: eye 2200, movement 2800, water 3700, posture
  // 4600. The check at 1800 is where movement would have come without the reset.
  scheduler->reset_all();
  EXPECT_EQ(advance_to(1800), Keys{});
  EXPECT_EQ(advance_to(2200), Keys{"eye"});
  EXPECT_EQ(advance_to(2800), Keys{"movement"});

  enable_only({"posture", "water"});
  advance_to(3000);
  // Moves water from 3700 to 3000 + 2700 = 5700, while posture keeps its 4600.
  scheduler->reset_timer(CategoryId::water);
  EXPECT_EQ(advance_to(3700), Keys{});
  EXPECT_EQ(advance_to(4600), Keys{"posture"});
  EXPECT_EQ(advance_to(5699), Keys{});
  EXPECT_EQ(advance_to(5700), Keys{"water"});
}

TEST_F(SchedulerTest, FailingDeliveryOrGetterIsReportedAndTheLoopGoesOn) {
  create_at(0);
  on_delivery = [](const std::string& category) {
    if (category == "movement")
      throw std::runtime_error("toast host gone");
  };
  testing::internal::CaptureStderr();
  // One pass finds both overdue. Movement throws after being recorded, and eye must still follow
  // within the same pass.
  EXPECT_EQ(tick_at(1800), (Keys{"movement", "eye"}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Не удалось показать напоминание: toast host gone\n");
  EXPECT_EQ(tick_at(1801), Keys{}) << "a failed delivery must not be retried";

  bool fail_source = true;
  clock.now = 5000;
  next_wake.reset();
  scheduler.emplace(
      [&]() -> SchedulePlan {
        // exchange clears the flag as it reads it, so just the first reading fails and the later
        // ones return a normal plan.
        if (std::exchange(fail_source, false))
          throw std::runtime_error("record unavailable");
        return plans()();
      },
      clock.function(), sink());
  testing::internal::CaptureStderr();
  EXPECT_EQ(tick_at(5000), Keys{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Не удалось прочитать настройки и часы: record unavailable\n");
  // The failed pass leaves the countdowns as the constructor set them, at 5000, so eye is on time
  // at 6200.
  EXPECT_EQ(advance_to(5000 + 1200), Keys{"eye"});
}

TEST_F(SchedulerTest, RecordIsUnlockedWhileAReminderIsDelivered) {
  create_at(0);
  // Gets one entry per delivery. The helper thread is joined inside the callback, so the entries
  // are written one after another.
  std::vector<bool> lockable;
  on_delivery = [&](const std::string&) {
    // Another thread, since trying a mutex this thread might hold is undefined.
    std::thread([&] { lockable.push_back(shared->try_read().has_value()); }).join();
  };
  EXPECT_EQ(tick_at(1800), (Keys{"movement", "eye"}));
  EXPECT_EQ(lockable, (std::vector<bool>{true, true}));
}

// The thread's wait would last up to a minute: a stop that did not end it fails the ten-second
// bound of eventually. How soon the thread leaves is measured in bench/stop_latency.cpp.
TEST_F(SchedulerTest, StopWhileWaitingEndsTheThreadWithoutAnotherTick) {
  create_now().start();
  EXPECT_TRUE(scheduler->running());
  // Waits until the first pass has begun, so that the count of 1 checked after the stop means no
  // further pass was made.
  ASSERT_TRUE(eventually([&] { return plan_reads == 1; }));
  scheduler->stop();
  ASSERT_TRUE(eventually([&] { return !scheduler->running(); }));
  EXPECT_EQ(plan_reads, 1);
}

TEST_F(SchedulerTest, EveryChangeWakesTheWaitingThreadForAnotherPass) {
  // Each entry gets a scheduler of its own, so a second pass can be put down to that one call.
  const std::vector<std::pair<std::string, std::function<void(Scheduler&)>>> changes = {
      {"reset_all", [](Scheduler& s) { s.reset_all(); }},
      {"reset_timer", [](Scheduler& s) { s.reset_timer(CategoryId::eye); }},
      {"settings_changed", [](Scheduler& s) { s.settings_changed(); }},
      {"pause_for", [](Scheduler& s) { s.pause_for(30 * 60); }},
      {"pause_until_end_of_day", [](Scheduler& s) { s.pause_until_end_of_day(); }},
      {"end_timed_pause", [](Scheduler& s) { s.end_timed_pause(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Counted apart for each case: a thread of an earlier case may still finish its pass.
    auto passes = std::make_shared<std::atomic<int>>(0);
    // The counter is shared with the source by shared_ptr, so it stays valid for a thread that
    // finishes its pass after this scheduler has gone.
    Scheduler waiting(
        [passes, source = plan_source(shared)] {
          ++*passes;
          return source();
        },
        system_wall_clock, sink());
    waiting.start();
    ASSERT_TRUE(eventually([&] { return *passes == 1; }));
    // The count rises at the start of a pass, so the change may arrive before the thread has begun
    // to wait. It must bring a second pass even then, and not be lost.
    change(waiting);
    EXPECT_TRUE(eventually([&] { return *passes == 2; }));
  }
}

TEST_F(SchedulerTest, StopDuringADeliveryLetsTheTickFinish) {
  // The first promise tells the test that the thread is inside movement's delivery; the second
  // keeps it there until the stop has been requested.
  std::promise<void> delivering;
  std::promise<void> release;
  // A shared future is used because std::function needs a copyable callable and a plain future can
  // only be moved.
  on_delivery = [&, released = release.get_future().share()](const std::string& category) {
    if (category == "movement") {
      delivering.set_value();
      released.wait();
    }
  };
  create_at(0);
  clock.now = 1e6;  // every category long overdue at the first pass
  scheduler->start();
  ASSERT_EQ(delivering.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  scheduler->stop();
  // Still running, because the pass is blocked in the sink. Once released it goes on through the
  // other three categories and then ends without another pass.
  EXPECT_TRUE(scheduler->running());
  release.set_value();
  ASSERT_TRUE(eventually([&] { return !scheduler->running(); }));
  EXPECT_EQ(delivered_so_far(), ALL);
  EXPECT_EQ(plan_reads, 1);
}

TEST_F(SchedulerTest, DestroyingTheSchedulerEndsItsThreadAndFreesItsState) {
  // After the move, the plan source holds the only strong reference, so the weak pointer expires
  // exactly when the scheduler's state has let go of that source.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watched = token;
  clock.now = system_wall_clock();
  scheduler.emplace(
      [this, token = std::move(token)] {
        ++plan_reads;
        return read_schedule_plan(shared->read().cfg);
      },
      clock.function(), sink());
  scheduler->start();
  ASSERT_TRUE(eventually([&] { return plan_reads >= 1; }));
  scheduler.reset();
  // Polled rather than checked at once, since the thread may let go of the source a little after
  // reset() returns.
  EXPECT_TRUE(eventually([&] { return watched.expired(); }));
}

TEST_F(SchedulerTest, ResetAllFromAnotherThreadWhileTicking) {
  create_at(0);
  // Calls tick() directly rather than tick_at, whose next_wake and delivered lists belong to the
  // test's thread.
  std::thread ticking([&] {
    for (int second = 1; second <= 20000; ++second) {
      clock.now = second;
      scheduler->tick();
    }
  });
  for (int n = 0; n < 2000; ++n)
    scheduler->reset_all();
  ticking.join();

  clock.now = 50000;
  // The direct ticks left next_wake unset. Setting it makes advance_to begin with a pass at 50000
  // and follow the deadlines from there, instead of making a single pass at 51199.
  next_wake = 50000;
  scheduler->reset_all();
  EXPECT_EQ(advance_to(51199), Keys{});
  EXPECT_EQ(advance_to(51200), Keys{"eye"});
}

TEST_F(SchedulerTest, IdleTimeIsAskedWhenAReminderFallsDueAndAwayHoldsIt) {
  enable_only({"eye"});
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  EXPECT_EQ(idle_asks, 0);
  // From eye's due moment at 1200 the person is away, so the reminder is held and the idle time
  // looked at again each minute: about 11 times up to 1800.
  idle_seconds = AWAY_AFTER_SECONDS;
  EXPECT_EQ(advance_to(1200 + 10 * 60), Keys{});
  EXPECT_GE(idle_asks, 10) << "about once a minute while away";
  EXPECT_LE(idle_asks, 12);
  // The pass at 1860 sees 30 s without input, which puts the return at 1830, so eye comes at 1830
  // + 1200 = 3030.
  idle_seconds = 30;
  EXPECT_EQ(advance_to(1200 + 11 * 60), Keys{});
  EXPECT_EQ(advance_to(1200 + 11 * 60 + 1200 - 30), Keys{"eye"}) << "20 minutes from the return";
}

TEST_F(SchedulerTest, FailingIdleSourceIsReportedAndRemindersComeAsWithoutOne) {
  enable_only({"eye"});
  clock.now = 0;
  // The throwing source counts as an unknown idle time: eye comes on time, and the one question
  // asked is reported once.
  scheduler.emplace(plans(), clock.function(), sink(),
                    []() -> std::optional<double> { throw std::runtime_error("no display"); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(advance_to(1200), Keys{"eye"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Не удалось узнать время бездействия: no display\n");
}

// Eye falls due every 20 minutes, movement every 30, water every 45, posture every hour.
TEST_F(SchedulerTest, BusyHoldsWhatFallsDueThenShowsEachOnceAMinuteApartInCatalogOrder) {
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  EXPECT_EQ(busy_asks, 0) << "asked only when a reminder falls due";
  busy = platform::DO_NOT_DISTURB;
  EXPECT_EQ(advance_to(9000), Keys{}) << "do-not-disturb holds for as long as it lasts";
  EXPECT_EQ(scheduler->status().holding, platform::DO_NOT_DISTURB);
  // The hold lasts the 7800 s from eye's due moment to 9000, with one question per recheck
  // interval, give or take 40.
  EXPECT_NEAR(busy_asks, (9000 - 1200) / BUSY_RECHECK_SECONDS, 40);
  busy.reset();
  // Movement comes first though eye fell due before it: the drain follows catalog order, a minute
  // apart, giving 9000.5, 9060.5, 9120.5 and 9180.5. Eye shows once although the hold covered
  // several of its intervals.
  EXPECT_EQ(advance_to(9000.5), Keys{"movement"});
  EXPECT_EQ(scheduler->status().holding, std::nullopt);
  EXPECT_EQ(advance_to(9060.4), Keys{});
  EXPECT_EQ(advance_to(9060.5), Keys{"eye"});
  EXPECT_EQ(advance_to(9180.5), (Keys{"posture", "water"}));
  EXPECT_EQ(advance_to(9060.5 + 1200), Keys{"eye"}) << "its countdown restarts at its showing";
  EXPECT_EQ(advance_to(9000.5 + 1800), Keys{"movement"});
}

TEST_F(SchedulerTest, OneThatFallsDueAfterTheHoldShowsBesideTheDrainsNext) {
  cfg()["intervals_min"]["movement"] = 1;
  enable_only({"movement", "eye"});
  create_at(0);
  EXPECT_EQ(advance_to(59), Keys{});
  busy = platform::DO_NOT_DISTURB;
  EXPECT_EQ(advance_to(1300), Keys{});
  busy.reset();
  EXPECT_EQ(advance_to(1300.5), Keys{"movement"});
  // Eye is the drain's next, a minute after 1300.5. Movement, on its one-minute interval, falls
  // due at that same moment and shows in the same pass; it neither pushes eye back nor waits
  // behind it.
  EXPECT_EQ(advance_to(1360.5), (Keys{"movement", "eye"}));
  EXPECT_EQ(advance_to(1420.5), Keys{"movement"});
}

// Intervals that add up to more than one reminder a minute: after the hold, every category keeps
// its own pace, and what the tooltip says is due comes when it says.
TEST_F(SchedulerTest, NoCategoryStarvesAfterAHold) {
  struct Case {
    Keys enabled;
    int interval_min;
  };
  // Both cases ask for two reminders a minute, twice what the drain's spacing of one a minute
  // would let through if it applied to all showings.
  for (const Case& c : {Case{ALL, 2}, Case{{"movement", "eye"}, 1}}) {
    SCOPED_TRACE(std::to_string(c.enabled.size()) + " categories");
    for (const std::string& key : ALL)
      cfg()["intervals_min"][key] = c.interval_min;
    enable_only(c.enabled);
    create_at(0);
    busy = platform::DO_NOT_DISTURB;
    EXPECT_EQ(advance_to(600), Keys{});
    busy.reset();
    constexpr double HOLD_END = 600;
    constexpr double RUN = 40 * 60;
    constexpr double DRAIN = 4 * SHOWING_SPACING_SECONDS;  // the waiting ones have shown by then
    std::map<std::string, std::vector<double>> shown_at;
    std::vector<std::pair<std::string, double>> promised;  // the tooltip's due moments
    // Steps by next_wake itself rather than through advance_to, so each showing is recorded with
    // the exact time of its pass.
    for (double now = HOLD_END; now < HOLD_END + RUN; now = *next_wake) {
      for (const std::string& key : tick_at(now))
        shown_at[key].push_back(now);
      for (const CategoryCountdown& countdown : scheduler->status().countdowns) {
        // Due times are collected once the drain is over, and not in the last second of the run,
        // where the showing could fall after the loop has ended.
        if (now > HOLD_END + DRAIN && countdown.due < HOLD_END + RUN - 1)
          promised.emplace_back(std::string(category(countdown.category).key), countdown.due);
      }
    }
    for (const std::string& key : c.enabled) {
      // Three quarters of the ideal number: at 2 minutes, 2400 s hold 20 intervals, so at least 15
      // showings; at 1 minute, at least 30.
      EXPECT_GE(shown_at[key].size(), 0.75 * RUN / (60 * c.interval_min)) << key;
    }
    for (const auto& [key, due] : promised) {
      const std::vector<double>& times = shown_at[key];
      EXPECT_TRUE(std::any_of(times.begin(), times.end(),
                              [due = due](double t) { return t >= due && t < due + 1; }))
          << key << " was said to be due at " << due;
    }
  }
}

TEST_F(SchedulerTest, HoldNeverMovesACountdownThatDidNotFallDue) {
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  busy = platform::PRESENTATION;
  EXPECT_EQ(advance_to(1500), Keys{});
  EXPECT_EQ(scheduler->status().holding, platform::PRESENTATION);
  busy.reset();
  // Eye was not shown at 1500 but is by 1510, so its next showing falls after 2700 and no later
  // than 2710, as the last two checks expect.
  EXPECT_EQ(advance_to(1510), Keys{"eye"});
  EXPECT_EQ(advance_to(1800), Keys{"movement"}) << "movement did not fall due in the hold";
  EXPECT_EQ(advance_to(2700), Keys{"water"});
  EXPECT_EQ(advance_to(2710), Keys{"eye"});
}

TEST_F(SchedulerTest, NewHoldStopsTheDrainWhereItStands) {
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  busy = platform::DO_NOT_DISTURB;
  // By 3700 all four have fallen due: eye at 1200, movement at 1800, water at 2700 and posture at
  // 3600.
  EXPECT_EQ(advance_to(3700), Keys{});
  busy.reset();
  EXPECT_EQ(advance_to(3710), Keys{"movement"});
  // Movement has been shown and three still wait. The new hold keeps them, and the drain later
  // resumes with eye instead of starting over.
  busy = platform::FULL_SCREEN;
  EXPECT_EQ(advance_to(4000), Keys{});
  EXPECT_EQ(scheduler->status().holding, platform::FULL_SCREEN);
  busy.reset();
  EXPECT_EQ(advance_to(4000.5), Keys{"eye"}) << "the next one at once, the minute having passed";
  EXPECT_EQ(advance_to(4060.5), Keys{"posture"});
  EXPECT_EQ(advance_to(4120.5), Keys{"water"});
  // Eye showed at 4000.5 and is due again at 5200.5, a second after this check.
  EXPECT_EQ(advance_to(4000.5 + 1199), Keys{});
}

TEST_F(SchedulerTest, FullScreenAloneHoldsForAnHourAtMost) {
  enable_only({"eye", "movement"});
  create_at(0);
  constexpr double LIMIT = platform::FULL_SCREEN.hold_limit_seconds;
  EXPECT_EQ(advance_to(1199), Keys{});
  busy = platform::FULL_SCREEN;
  EXPECT_EQ(advance_to(1200 + LIMIT - 1), Keys{});
  // The hold counts from 1200, when eye fell due. The checks allow 15 s for the next look at the
  // screen, then a minute more for the second reminder.
  EXPECT_EQ(advance_to(1200 + LIMIT + 15), Keys{"movement"});
  EXPECT_EQ(advance_to(1200 + LIMIT + 75), Keys{"eye"});
  EXPECT_EQ(advance_to(1200 + LIMIT + 3000), Keys{})
      << "the drain done, the full-screen window holds anew";
  busy = platform::DO_NOT_DISTURB;
  // Eye fell due again about 1275 s after the first limit, so by this time the second hold has
  // outlasted LIMIT too. A full-screen window alone would have let the reminders through.
  EXPECT_EQ(advance_to(1200 + 2 * LIMIT + 3000), Keys{}) << "but do-not-disturb with it holds on";
}

TEST_F(SchedulerTest, CallHoldsPastAnHourAndWhatWaitedComesAMinuteApartOnceItEnds) {
  enable_only({"movement", "eye"});
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  busy = platform::IN_A_CALL;
  EXPECT_EQ(advance_to(1200 + 2 * 3600), Keys{}) << "the call goes on across both reminders";
  EXPECT_EQ(scheduler->status().holding, platform::IN_A_CALL);
  busy.reset();
  // Eye fell due at 1200 and movement at 1800, yet movement comes first, as the drain goes by the
  // catalog and not by how long each has waited.
  EXPECT_EQ(advance_to(1200 + 2 * 3600 + 0.5), Keys{"movement"});
  EXPECT_EQ(advance_to(1200 + 2 * 3600 + 59), Keys{});
  EXPECT_EQ(advance_to(1200 + 2 * 3600 + 60.5), Keys{"eye"});
}

TEST_F(SchedulerTest, CallOfThreeHoursIsAStuckDeviceThatHoldsNothingUntilItReadsFree) {
  enable_only({"eye"});
  create_at(0);
  constexpr double LIMIT = platform::IN_A_CALL.hold_limit_seconds;
  EXPECT_EQ(advance_to(1199), Keys{});
  busy = platform::IN_A_CALL;
  EXPECT_EQ(advance_to(1200 + LIMIT - 1), Keys{});
  testing::internal::CaptureStderr();
  EXPECT_EQ(advance_to(1200 + LIMIT), Keys{"eye"});
  // Once the limit has passed, the same call holds nothing more, so eye keeps its 20-minute pace.
  EXPECT_EQ(advance_to(1200 + LIMIT + 1200), Keys{"eye"}) << "on time while the device is stuck";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(platform::IN_A_CALL.stuck_line->source) + "\n")
      << "said once";
  // Eye falling due in this stretch makes the scheduler ask and find the device free. That reading
  // ends the stuck state, so the call below counts as new and holds again.
  busy.reset();
  EXPECT_EQ(advance_to(1200 + LIMIT + 2400), Keys{"eye"});
  busy = platform::IN_A_CALL;
  EXPECT_EQ(advance_to(1200 + LIMIT + 3600), Keys{}) << "free in between: a new call holds";
}

TEST_F(SchedulerTest, ReminderWaitsForAPauseInTypingOfTwoSecondsAtMostAMinute) {
  constexpr double DUE = 1200;
  struct Case {
    const char* what;
    std::optional<double> last_input;  // from then on the input rests; nothing: unknown
    double shown_at;
  };
  // With a due time of 1200 and a pause of two seconds, typing that stops at 1205 gives a showing
  // at 1207. Input that last came at 1198 already counts as a pause at 1200.
  const Case cases[] = {
      {"keeps typing for 90 s", DUE + 90, DUE + LONGEST_TYPING_WAIT_SECONDS},
      {"rests from 5 s on", DUE + 5, DUE + 5 + TYPING_PAUSE_SECONDS},
      {"rested before it fell due", DUE - TYPING_PAUSE_SECONDS, DUE},
      {"the idle time cannot be read", std::nullopt, DUE},
  };
  for (const Case& c : cases) {
    enable_only({"eye"});
    idle_asks = 0;
    clock.now = 0;
    // emplace bypasses create_at, so the deadline left by the previous case has to be cleared
    // here.
    next_wake.reset();
    scheduler.emplace(
        plans(), clock.function(), sink(),
        [&]() -> std::optional<double> {
          ++idle_asks;
          if (!c.last_input)
            return std::nullopt;
          // Up to last_input the person is still typing and the idle time is 0; after it, the time
          // since. With last_input at 1205, the clock at 1203 gives 0 and at 1207 gives 2.
          return std::max(0.0, clock.now - std::min(clock.now.load(), *c.last_input));
        },
        busy_source());
    std::optional<double> shown_at;
    on_delivery = [&](const std::string&) { shown_at = clock.now.load(); };
    EXPECT_EQ(advance_to(DUE - 1), Keys{}) << c.what;
    EXPECT_EQ(advance_to(DUE + 100), Keys{"eye"}) << c.what;
    EXPECT_EQ(shown_at, c.shown_at) << c.what;
    // For the full minute's wait this allows 62 questions: one a second, and two more for the
    // ends.
    EXPECT_LE(idle_asks, c.shown_at - DUE + 2) << c.what << ": once a second while it waits";
    // The next deadline lies beyond the one-second typing recheck, so the quick polling has
    // stopped.
    EXPECT_GT(*next_wake, DUE + 100 + TYPING_RECHECK_SECONDS)
        << c.what << ": no more asking once shown";
  }
}

TEST_F(SchedulerTest, AbsenceAtTheHoldsEndFollowsTheAbsenceRules) {
  enable_only({"eye", "water"});
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  busy = platform::DO_NOT_DISTURB;
  EXPECT_EQ(advance_to(2800), Keys{});
  busy.reset();
  // Both reminders are waiting, eye since 1200 and water since 2700, when the hold gives way to an
  // absence.
  idle_seconds = AWAY_AFTER_SECONDS + 100;
  EXPECT_EQ(advance_to(3500), Keys{}) << "nothing is shown to nobody";
  idle_seconds = 10;
  // The pass at 3520 sees 10 s without input, so the return was at 3510. Water shows at once,
  // while eye starts a new countdown from 3510.
  EXPECT_EQ(advance_to(3520), Keys{"water"}) << "water counts through an absence";
  EXPECT_EQ(advance_to(3510 + 1199), Keys{});
  EXPECT_EQ(advance_to(3510 + 1200), Keys{"eye"}) << "eye restarts at the return";
}

TEST_F(SchedulerTest, APersonAwayIsNotAskedAboutBeingBusy) {
  enable_only({"eye"});
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  idle_seconds = AWAY_AFTER_SECONDS + 100;
  EXPECT_EQ(advance_to(1200 + 25 * 60), Keys{});
  EXPECT_GT(idle_asks, 25) << "the return is looked for each minute";
  EXPECT_EQ(busy_asks, 0) << "nothing is held from nobody";
  idle_seconds = 10;
  // The look a minute after 2700 finds the person back, so eye is due no later than 2760 + 1200.
  EXPECT_EQ(advance_to(2760 + 1200), Keys{"eye"}) << "from the return";
  EXPECT_GT(busy_asks, 0) << "a person back may be busy again";
}

TEST_F(SchedulerTest, SystemSayingNobodyIsThereCountsAsAway) {
  enable_only({"eye"});
  create_at(0);
  EXPECT_EQ(advance_to(1199), Keys{});
  // The idle source still reports someone at work, so it is this answer alone that makes the
  // person count as away.
  busy = platform::NOBODY_THERE;
  EXPECT_EQ(advance_to(1800), Keys{});
  busy.reset();
  // An ordinary hold would show eye as soon as it ended. After an absence its countdown restarts
  // instead, so nothing comes here.
  EXPECT_EQ(advance_to(1830), Keys{});
  EXPECT_EQ(advance_to(1830 + 1200), Keys{"eye"}) << "from the return";
}

TEST_F(SchedulerTest, HoldWhenBusyOffShowsAtOnceAndAsksNothing) {
  cfg()["hold_when_busy"] = false;
  enable_only({"eye"});
  create_at(0);
  busy = platform::DO_NOT_DISTURB;
  EXPECT_EQ(advance_to(1200), Keys{"eye"});
  EXPECT_EQ(busy_asks, 0);
}

TEST_F(SchedulerTest, FailingBusySourceIsReportedAndCountsAsNotBusy) {
  enable_only({"eye"});
  clock.now = 0;
  // The exception takes the place of a busy answer, so eye is not held, and the one question asked
  // leaves one line on stderr.
  scheduler.emplace(plans(), clock.function(), sink(), idle(),
                    []() -> std::optional<BusyReason> { throw std::runtime_error("no bus"); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(advance_to(1200), Keys{"eye"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Не удалось узнать, занят ли человек: no bus\n");
}

// The C library reads the zone once unless told to read it again: each wake tells it.
TEST_F(SchedulerTest, AZoneChangedWhileRunningIsFollowedFromTheNextWake) {
  const test::ScopedTimeZone utc("UTC0");
  // All seven days are working days, so the result rests on the hour alone: 10:00 lies within the
  // hours and 19:00 after them.
  cfg()["work_hours"] = {
      {"enabled", true}, {"days", {1, 2, 3, 4, 5, 6, 7}}, {"from", "09:00"}, {"to", "18:00"}};
  constexpr double TEN_UTC = 1718445600;  // 2024-06-15 10:00 UTC, 19:00 in Tokyo
  create_at(TEN_UTC);
  tick_at(TEN_UTC);
  EXPECT_EQ(scheduler->status().off_hours, std::nullopt);
  // In a POSIX zone the number is what must be added to local time to reach UTC, so -9 means nine
  // hours ahead of it.
  test::set_environment("TZ", "JST-9");
  tick_at(TEN_UTC + 1);
  EXPECT_NE(scheduler->status().off_hours, std::nullopt) << "19:00 in the new zone";
}

TEST(WaitDeadline, AimsAtTheDeadlineButNeverMoreThanAMinuteAhead) {
  constexpr double NOW = 1'000'000;
  // Seconds from now: the deadline a pass asked for, and where the wait must end.
  const std::vector<std::pair<double, double>> cases = {
      {30, 30},
      {-5, -5},  // already passed: no wait at all
      {LONGEST_WAIT_SECONDS, LONGEST_WAIT_SECONDS},
      {LONGEST_WAIT_SECONDS + 1, LONGEST_WAIT_SECONDS},
      {86400, LONGEST_WAIT_SECONDS},  // the clock was set back a day after the pass
      {std::numeric_limits<double>::infinity(), LONGEST_WAIT_SECONDS},
      {std::numeric_limits<double>::quiet_NaN(), LONGEST_WAIT_SECONDS},
  };
  // The last two cases matter because infinity would never end a wait, and NaN compares false with
  // any limit; both must still come out a minute ahead.
  for (const auto& [asked, waited] : cases)
    EXPECT_EQ(wait_deadline(NOW + asked, NOW) - NOW, waited) << "asked for now + " << asked;
}

TEST_F(SchedulerTest, TimedPausesShowInTheStatusAndTellTheListener) {
  enable_only({"movement", "water"});
  create_at(1000);
  int told = 0;
  scheduler->set_status_listener([&] { ++told; });
  SchedulerStatus running = scheduler->status();
  EXPECT_FALSE(running.paused || running.timed_pause);
  // Countdowns list just the enabled categories, in catalog order, so water directly follows
  // movement.
  ASSERT_EQ(running.countdowns.size(), 2u);
  EXPECT_EQ(running.countdowns[0].category, CategoryId::movement);
  EXPECT_EQ(running.countdowns[0].due, 1000 + 1800);
  EXPECT_EQ(running.countdowns[1].category, CategoryId::water);
  EXPECT_EQ(running.countdowns[1].due, 1000 + 2700);

  scheduler->pause_for(3600);
  EXPECT_EQ(scheduler->timed_pause()->end, 1000 + 3600);
  EXPECT_EQ(tick_at(1000), Keys{});
  EXPECT_EQ(told, 1);
  EXPECT_EQ(advance_to(1000 + 3599), Keys{});
  // The pause lasts 3599 s so far, and the listener is told about once a minute, which keeps a
  // displayed remaining time current.
  EXPECT_GE(told, 59);
  EXPECT_EQ(advance_to(1000 + 3600), Keys{});
  EXPECT_FALSE(scheduler->timed_pause());
  // The countdowns restart when the pause ends at 4600, so movement is due at 6400.
  EXPECT_EQ(scheduler->status().countdowns[0].due, 1000 + 3600 + 1800);

  scheduler->pause_until_end_of_day();
  const TimedPause day = scheduler->timed_pause().value();
  EXPECT_TRUE(day.until_end_of_day);
  EXPECT_EQ(day.end, platform::next_local_midnight(1000 + 3600));
  // The lasting pause in the settings and the timed one are reported separately. This one shows in
  // the status without a pass in between, and end_timed_pause removes the other.
  cfg()["paused"] = true;
  EXPECT_TRUE(scheduler->status().paused);
  scheduler->end_timed_pause();
  EXPECT_FALSE(scheduler->status().timed_pause);
}

TEST_F(SchedulerTest, OnlyASnoozeOfTheLatestReminderBringsItsItemBackTenMinutesLater) {
  using platform::ReminderAnswer;
  using platform::ReminderOutcome;
  enable_only({"eye", "movement"});
  std::vector<ReminderAnswer> heard;
  create_at(0).set_answer_listener([&](const ReminderAnswer& answer) { heard.push_back(answer); });
  // Gives advance_to a first deadline to follow. Without it there would be one pass at 2400,
  // showing eye and movement once each instead of eye at 1200, movement at 1800 and eye at 2400.
  tick_at(1);
  ASSERT_EQ(advance_to(2400), (Keys{"eye", "movement", "eye"}));
  const Reminder stale = reminders[0];
  const Reminder movement = reminders[1];
  const Reminder eye = reminders[2];

  clock.now = 2500;
  const ReminderAnswer answers[] = {
      {stale.id, ReminderOutcome::snoozed},  // eye showed again since: only recorded
      {movement.id, ReminderOutcome::done},
      {movement.id, ReminderOutcome::closed},
      {eye.id, ReminderOutcome::snoozed},
  };
  for (const ReminderAnswer& answer : answers)
    scheduler->answer(answer);
  // The listener hears all four answers in order, including the stale one that changes no
  // countdown.
  EXPECT_EQ(heard, std::vector<ReminderAnswer>(std::begin(answers), std::end(answers)));

  EXPECT_EQ(advance_to(3099), Keys{});
  // The snooze was clicked at 2500, so eye returns at 2500 + 600 = 3100, ahead of its regular 2400
  // + 1200 = 3600.
  EXPECT_EQ(advance_to(3100), Keys{"eye"}) << "ten minutes after the click, not at 3600";
  // The same exercise comes back under a new id, so an answer to the repeat cannot be mistaken for
  // one to the earlier reminder.
  EXPECT_EQ(reminders.back().message, eye.message);
  EXPECT_NE(reminders.back().id, eye.id);
  EXPECT_EQ(advance_to(3600), Keys{"movement"}) << "done changed no countdown";
  EXPECT_EQ(advance_to(4300), Keys{"eye"}) << "counted from the snoozed one";
}

TEST_F(SchedulerTest, ASnoozedReminderHeldByABusyHoldStillRepeatsItsItem) {
  enable_only({"eye"});
  create_at(0);
  ASSERT_EQ(advance_to(1200), Keys{"eye"});
  const Reminder snoozed = reminders.back();
  clock.now = 1300;
  // Clicked at 1300, so the repeat falls due at 1900, inside the full-screen hold that follows.
  // The hold must keep both the reminder and its chosen item.
  scheduler->answer({snoozed.id, platform::ReminderOutcome::snoozed});
  busy = platform::FULL_SCREEN;
  EXPECT_EQ(advance_to(2500), Keys{}) << "due at 1900, held";
  busy.reset();
  EXPECT_EQ(advance_to(2500.5), Keys{"eye"});
  EXPECT_EQ(reminders.back().message, snoozed.message);
  EXPECT_EQ(advance_to(2500.5 + 1200), Keys{"eye"});
  EXPECT_NE(reminders.back().message, snoozed.message) << "only the snoozed one repeats it";
}

}  // namespace
}  // namespace tessaloon

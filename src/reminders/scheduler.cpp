#include "reminders/scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/local_time.h"
#include "reminders/typing_pause.h"

namespace tessaloon {

namespace {

// Setting the system clock does not move this one, so the countdowns' step can compare it with the
// wall clock.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr SourceText PLAN_FAILED = USER_TEXT("Scheduler", "Не удалось прочитать настройки и часы");
constexpr SourceText IDLE_FAILED = USER_TEXT("Scheduler", "Не удалось узнать время бездействия");
constexpr SourceText BUSY_FAILED = USER_TEXT("Scheduler", "Не удалось узнать, занят ли человек");
constexpr SourceText DELIVERY_FAILED = USER_TEXT("Scheduler", "Не удалось показать напоминание");
constexpr SourceText ANSWER_FAILED =
    USER_TEXT("Scheduler", "Не удалось записать ответ на напоминание");
constexpr SourceText STATUS_FAILED =
    USER_TEXT("Scheduler", "Не удалось показать состояние напоминаний");

}  // namespace

struct Scheduler::State {
  PlanSource plans;
  WallClock clock;
  ReminderSink deliver;
  platform::IdleTime idle;
  platform::BusySource busy;

  mutable std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex.
  DueTimes due;
  Hold hold;
  TypingPause typing;
  std::uint64_t changes = 0;
  bool _stop_event = false;
  StatusListener listener;
  platform::AnswerSink answer_listener;
  // Set before start(), so the thread reads it unlocked.
  Translate localized = as_written;
  // The last reminder each category delivered, which alone an answer may act on.
  struct Delivered {
    std::uint64_t id;
    std::size_t item;
  };
  PerCategory<std::optional<Delivered>> latest{};

  // Never cleared, so calling start() again after stop() launches no second loop.
  std::atomic<bool> started{false};
  std::atomic<bool> in_loop{false};

  State(PlanSource plan_source, WallClock wall_clock, ReminderSink sink,
        platform::IdleTime idle_time, platform::BusySource busy_source)
      : plans(std::move(plan_source)),
        clock(std::move(wall_clock)),
        deliver(std::move(sink)),
        idle(std::move(idle_time)),
        busy(std::move(busy_source)),
        due(0, platform::next_local_midnight, system_local_moment) {
    // Needs clock to be callable already: an empty one throws here, out of the constructor.
    reset_all();
  }

  template <class Change>
  void change(Change&& apply) {
    {
      // The mutex is not recursive, so apply must neither lock it nor call change() again. The
      // count rises in the same locked section as the edit, and the loop therefore sees both or
      // neither.
      std::lock_guard lock(mutex);
      apply();
      ++changes;
    }
    wake.notify_all();
  }

  void reset_all() {
    PerCategory<double> starts;
    for (double& start : starts)
      start = clock();
    change([&] {
      due.reset_all(starts);
      forget_all_waiting();
    });
  }

  void reset(CategoryId id) {
    double now = clock();
    change([&] {
      due.reset_timer(id, now);
      hold.forget(id);
      typing.forget(id);
    });
  }

  // Under the lock.
  void forget_all_waiting() {
    hold.forget_all();
    typing.forget_all();
  }

  void pause(TimedPause timed) {
    change([&] { due.pause(timed); });
  }

  // Runs action; a failure becomes one line on standard error, composed then and never under the
  // lock. True when it succeeded.
  template <class Action>
  bool guarded(const SourceText& what, Action&& action) const {
    const std::optional<std::string> reason = platform::failure_of(std::forward<Action>(action));
    if (reason)
      platform::write_failure(std::cerr, localized(what), *reason);
    return !reason;
  }

  std::optional<double> read_idle() {
    std::optional<double> seconds;
    if (idle)
      guarded(IDLE_FAILED, [&] { seconds = idle(); });
    return seconds;
  }

  std::optional<BusyReason> read_busy() {
    std::optional<BusyReason> reason;
    if (busy)
      guarded(BUSY_FAILED, [&] { reason = busy(); });
    return reason;
  }

  // The countdowns' step, the hold's, then the typing pause's, under the lock; what the hold gives
  // restarts now, when it falls due, however long a pause in typing is waited for.
  HoldStep step(const SchedulePlan& plan, double now, std::optional<double> idle_seconds,
                const std::optional<BusyReason>& busy_reason, double steady) {
    std::lock_guard lock(mutex);
    const StepResult counted = due.step(plan, now, idle_seconds, steady);
    if (due.held(plan, now))
      forget_all_waiting();  // a pause wins, and its end restarts every countdown
    HoldStep held = hold.step(plan, now, busy_reason, counts_as_away(idle_seconds), counted.due,
                              counted.repeated);
    for (CategoryId id : held.shown)
      due.reset_timer(id, now);
    due.owe_after_absence(held.to_absence);
    held.wake_at = std::min(held.wake_at, counted.wake_at);
    return typing.step(plan, now, idle_seconds, std::move(held));
  }

  // Nothing is locked while the idle source answers or a reminder is delivered.
  double tick() {
    platform::follow_time_zone();  // a zone changed meanwhile counts from this wake on
    SchedulePlan plan;
    double now = 0;
    double steady = 0;
    if (!guarded(PLAN_FAILED, [&] {
          plan = plans();
          now = clock();
          steady = steady_seconds();
        })) {
      return system_wall_clock() + LONGEST_WAIT_SECONDS;
    }
    bool ask = false;
    bool ask_idle = false;  // a reminder waiting for a pause in typing asks the idle time alone
    {
      std::lock_guard lock(mutex);
      ask = due.wants_idle(plan, now) || hold.waiting();
      ask_idle = ask || typing.waiting();
    }
    std::optional<double> idle_seconds = ask_idle ? read_idle() : std::nullopt;
    // Nothing holds a reminder from a person who is away, so the sources are not asked then.
    const bool ask_busy = ask && plan.hold_when_busy && !counts_as_away(idle_seconds);
    std::optional<BusyReason> busy_reason = ask_busy ? read_busy() : std::nullopt;
    if (busy_reason && busy_reason->nobody_there) {
      idle_seconds = std::max(idle_seconds.value_or(0), AWAY_AFTER_SECONDS);
      busy_reason.reset();
    }
    const HoldStep result = step(plan, now, idle_seconds, busy_reason, steady);
    if (result.stuck_line)
      platform::write_lines(std::cerr, localized(*result.stuck_line) + "\n");
    for (CategoryId id : result.shown) {
      guarded(DELIVERY_FAILED, [&] { deliver(next_reminder(id, result, now)); });
    }
    tell_listener();
    return result.wake_at;
  }

  // Recorded before it is shown, so that an answer coming at once finds it.
  Reminder next_reminder(CategoryId id, const HoldStep& result, double now) {
    const std::optional<std::size_t> repeated = result.repeated[index_of(id)];
    Reminder next = repeated ? make_repeated_reminder(id, *repeated, now, localized)
                             : make_reminder(id, now, localized);
    std::lock_guard lock(mutex);
    latest[index_of(id)] = Delivered{next.id, next.item};
    return next;
  }

  void answer(const platform::ReminderAnswer& answer) {
    if (answer.outcome == platform::ReminderOutcome::snoozed) {
      const double now = clock();
      change([&] { snooze_latest(answer.reminder_id, now); });
    }
    platform::AnswerSink told;
    {
      std::lock_guard lock(mutex);
      told = answer_listener;
    }
    if (told)
      guarded(ANSWER_FAILED, [&] { told(answer); });
  }

  // Under the lock.
  void snooze_latest(std::uint64_t reminder_id, double now) {
    // The id alone finds the category. When none matches, no countdown moves, though the loop is
    // still woken for a pass.
    for (const Category& row : CATEGORIES) {
      const std::optional<Delivered>& shown = latest[index_of(row.id)];
      if (shown && shown->id == reminder_id)
        due.snooze(row.id, now + SNOOZE_SECONDS, shown->item);
    }
  }

  void tell_listener() {
    StatusListener told;
    {
      std::lock_guard lock(mutex);
      told = listener;
    }
    if (told)
      guarded(STATUS_FAILED, told);
  }

  SchedulerStatus status() const {
    // The plan source and the clock are called before the lock and without a guard: unlike in
    // tick(), what they throw reaches the caller.
    SchedulePlan plan = plans();
    double now = clock();
    std::lock_guard lock(mutex);
    SchedulerStatus shown{now, plan.paused,    due.timed_pause(now),
                          {},  hold.holding(), due.off_hours(plan, now)};
    for (const Category& row : CATEGORIES) {
      if (plan.of(row.id).enabled)
        shown.countdowns.push_back({row.id, due.due_at(row.id, plan)});
    }
    return shown;
  }

  // Aims at the wall-clock deadline, so that the wait follows the clock the reminders follow.
  static std::chrono::system_clock::time_point deadline_of(double wake_at) {
    using namespace std::chrono;
    // wait_deadline() never gives infinity or NaN, neither of which the cast to whole clock ticks
    // could represent.
    const double aimed = wait_deadline(wake_at, system_wall_clock());
    return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(aimed)));
  }

  void run() {
    std::unique_lock lock(mutex);
    while (!_stop_event) {
      // Read under the lock before the pass. If seen is 7 and a reset during tick() makes changes
      // 8, the wait is skipped and a new pass starts at once.
      const std::uint64_t seen = changes;
      lock.unlock();
      const auto deadline = deadline_of(tick());
      lock.lock();
      // One wait, then a new reading: a wait that ends before its deadline (the clock set back)
      // must not be entered again aimed at the same deadline.
      if (!_stop_event && changes == seen)
        wake.wait_until(lock, deadline);
    }
    in_loop = false;
  }
};

double system_wall_clock() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double wait_deadline(double wake_at, double now) {
  // With now at 1000, a wake_at of 990 comes back as 990 and the wait ends at once, while an
  // infinite one gives 1000 + LONGEST_WAIT_SECONDS.
  const double latest = now + LONGEST_WAIT_SECONDS;
  return std::isfinite(wake_at) ? std::min(wake_at, latest) : latest;
}

Scheduler::Scheduler(PlanSource plans, WallClock clock, ReminderSink deliver,
                     platform::IdleTime idle, platform::BusySource busy)
    : _state(std::make_shared<State>(std::move(plans), std::move(clock), std::move(deliver),
                                     std::move(idle), std::move(busy))) {}

Scheduler::~Scheduler() {
  stop();
}

void Scheduler::start() {
  if (_state->started.exchange(true))
    return;
  // Set before the thread exists, so running() does not answer false merely because the loop has
  // yet to begin.
  _state->in_loop = true;
  // Detached: the thread keeps the state alive and ends with the process at the latest.
  std::thread([state = _state] { state->run(); }).detach();
}

void Scheduler::stop() {
  // Going through change() sets the flag under the lock, so the loop cannot check it, miss the
  // wake and then sleep on.
  _state->change([this] { _state->_stop_event = true; });
}

void Scheduler::reset_all() {
  _state->reset_all();
}

void Scheduler::reset_timer(CategoryId category) {
  _state->reset(category);
}

void Scheduler::settings_changed() {
  // There is nothing to edit here: the raised count and the wake are enough, since each pass asks
  // the plan source anew.
  _state->change([] {});
}

void Scheduler::clock_set() {
  _state->change([] {});
}

void Scheduler::pause_for(double seconds) {
  // The end is an absolute clock reading: 1800 seconds asked for at 1000 end at 2800.
  _state->pause({_state->clock() + seconds, false});
}

void Scheduler::pause_until_end_of_day() {
  _state->pause({platform::next_local_midnight(_state->clock()), true});
}

void Scheduler::end_timed_pause() {
  _state->change([this] { _state->due.end_timed_pause(); });
}

std::optional<TimedPause> Scheduler::timed_pause() const {
  const double now = _state->clock();
  std::lock_guard lock(_state->mutex);
  return _state->due.timed_pause(now);
}

SchedulerStatus Scheduler::status() const {
  return _state->status();
}

void Scheduler::set_status_listener(StatusListener listener) {
  std::lock_guard lock(_state->mutex);
  _state->listener = std::move(listener);
}

void Scheduler::set_answer_listener(platform::AnswerSink listener) {
  std::lock_guard lock(_state->mutex);
  _state->answer_listener = std::move(listener);
}

void Scheduler::set_text_language(Translate localized) {
  std::lock_guard lock(_state->mutex);
  _state->localized = std::move(localized);
}

void Scheduler::answer(const platform::ReminderAnswer& answer) {
  _state->answer(answer);
}

double Scheduler::tick() {
  return _state->tick();
}

bool Scheduler::running() const {
  return _state->in_loop;
}

}  // namespace tessaloon

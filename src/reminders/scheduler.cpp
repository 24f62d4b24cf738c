#include "reminders/scheduler.h"

#include <algorithm>
#include <array>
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

#include "platform/console.h"
#include "platform/local_time.h"
#include "reminders/exercises.h"
#include "settings/number_text.h"

namespace tessaloon {

namespace {

// The member of an object record, or null when the record is no object or lacks it.
const Config* member(const Config* record, std::string_view key) {
  if (record == nullptr || !record->is_object())
    return nullptr;
  auto found = record->find(key);
  return found == record->end() ? nullptr : &*found;
}

// A missing entry counts as null, so as off.
bool entry_counts_as_on(const Config* value) {
  return value != nullptr && counts_as_on(*value);
}

// An optionally signed whole decimal number with blanks around it. Kept as a double, so that any
// number of digits gives a huge (at worst infinite) value rather than wrapping.
std::optional<double> parse_whole_decimal(std::string_view text) {
  const std::optional<WholeNumberText> whole = read_whole_number(text);
  if (!whole)
    return std::nullopt;
  double value = 0;
  for (char c : whole->digits)
    value = value * 10 + (c - '0');
  return whole->negative ? -value : value;
}

// Whole minutes of an interval entry, or nothing when it cannot be converted.
std::optional<double> whole_minutes(const Config* value) {
  if (value == nullptr)
    return std::nullopt;
  if (value->is_boolean())
    return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number())
    return std::trunc(value->get<double>());
  if (value->is_string())
    return parse_whole_decimal(value->get_ref<const std::string&>());
  return std::nullopt;
}

// An entry that cannot be converted takes the category's default, so a typo in the file does not
// silently end that category's reminders.
double interval_seconds(const Config* entry, std::string_view category) {
  std::optional<double> minutes = whole_minutes(entry);
  if (!minutes)
    minutes = DEFAULT_CONFIG().at("intervals_min").at(std::string(category)).get<double>();
  return std::max(*minutes, 1.0) * 60.0;
}

// What a pass needs of the settings record.
SchedulePlan read_plan(const Config& cfg) {
  SchedulePlan plan;
  plan.paused = is_paused(cfg);
  const Config* enabled = member(&cfg, "enabled");
  const Config* intervals = member(&cfg, "intervals_min");
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    std::string_view key = CATEGORIES[i].first;
    plan.categories[i] = {entry_counts_as_on(member(enabled, key)),
                          interval_seconds(member(intervals, key), key)};
  }
  return plan;
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs action; a failure becomes one line on standard error. True when it succeeded.
template <class Action>
bool guarded(std::string_view what, Action&& action) {
  std::string description;
  try {
    action();
    return true;
  } catch (const std::exception& failure) {
    description = failure.what();
  } catch (...) {
    description = "unknown failure";
  }
  platform::write_lines(std::cerr, std::string(what) + ": " + description + "\n");
  return false;
}

}  // namespace

struct Scheduler::State {
  ConfigGetter cfg_getter;
  WallClock clock;
  ReminderSink deliver;
  platform::IdleTime idle;

  mutable std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex.
  DueTimes due;
  std::uint64_t changes = 0;
  bool _stop_event = false;
  StatusListener listener;

  std::atomic<bool> started{false};
  std::atomic<bool> in_loop{false};

  State(ConfigGetter getter, WallClock wall_clock, ReminderSink sink, platform::IdleTime idle_time)
      : cfg_getter(std::move(getter)),
        clock(std::move(wall_clock)),
        deliver(std::move(sink)),
        idle(std::move(idle_time)),
        due(0, platform::next_local_midnight) {
    reset_all();
  }

  template <class Change>
  void change(Change&& apply) {
    {
      std::lock_guard lock(mutex);
      apply();
      ++changes;
    }
    wake.notify_all();
  }

  void reset_all() {
    std::array<double, CATEGORY_COUNT> starts;
    for (double& start : starts)
      start = clock();
    change([&] { due.reset_all(starts); });
  }

  void reset(std::size_t index) {
    double now = clock();
    change([&] { due.reset_timer(index, now); });
  }

  void pause(TimedPause timed) {
    change([&] { due.pause(timed); });
  }

  // The view, and with it the record's lock, is gone before anything is delivered.
  SchedulePlan read_settings() const { return read_plan(cfg_getter().cfg); }

  std::optional<double> read_idle() {
    std::optional<double> seconds;
    if (idle)
      guarded("Idle time failed", [&] { seconds = idle(); });
    return seconds;
  }

  // Nothing is locked while the idle source answers or a reminder is delivered.
  double tick() {
    SchedulePlan plan;
    double now = 0;
    double steady = 0;
    if (!guarded("Reminder timers failed", [&] {
          plan = read_settings();
          now = clock();
          steady = steady_seconds();
        })) {
      return system_wall_clock() + LONGEST_WAIT_SECONDS;
    }
    bool ask = false;
    {
      std::lock_guard lock(mutex);
      ask = due.wants_idle(plan, now);
    }
    std::optional<double> idle_seconds = ask ? read_idle() : std::nullopt;
    StepResult result;
    {
      std::lock_guard lock(mutex);
      result = due.step(plan, now, idle_seconds, steady);
    }
    for (std::size_t index : result.due) {
      guarded("Reminder delivery failed", [&] {
        ReminderText text = build_reminder_text(CATEGORIES[index].first);
        deliver(text.title, text.message);
      });
    }
    tell_listener();
    return result.wake_at;
  }

  void tell_listener() {
    StatusListener told;
    {
      std::lock_guard lock(mutex);
      told = listener;
    }
    if (told)
      guarded("Showing the reminder state failed", told);
  }

  SchedulerStatus status() const {
    SchedulePlan plan = read_settings();
    double now = clock();
    std::lock_guard lock(mutex);
    SchedulerStatus shown{now, plan.paused, due.timed_pause(now), {}};
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
      if (plan.categories[i].enabled)
        shown.countdowns.push_back({i, due.due_at(i, plan)});
    }
    return shown;
  }

  // Aims at the wall-clock deadline, so that the wait follows the clock the reminders follow;
  // never beyond a minute from now, whatever the deadline.
  static std::chrono::system_clock::time_point deadline_of(double wake_at) {
    using namespace std::chrono;
    const double latest = system_wall_clock() + LONGEST_WAIT_SECONDS;
    const double aimed = std::isfinite(wake_at) ? std::min(wake_at, latest) : latest;
    return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(aimed)));
  }

  void run() {
    std::unique_lock lock(mutex);
    while (!_stop_event) {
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

Scheduler::Scheduler(ConfigGetter cfg_getter, WallClock clock, ReminderSink deliver,
                     platform::IdleTime idle)
    : _state(std::make_shared<State>(std::move(cfg_getter), std::move(clock), std::move(deliver),
                                     std::move(idle))) {}

Scheduler::~Scheduler() {
  stop();
}

void Scheduler::start() {
  if (_state->started.exchange(true))
    return;
  _state->in_loop = true;
  // Detached: the thread keeps the state alive and ends with the process at the latest.
  std::thread([state = _state] { state->run(); }).detach();
}

void Scheduler::stop() {
  _state->change([this] { _state->_stop_event = true; });
}

void Scheduler::reset_all() {
  _state->reset_all();
}

void Scheduler::reset_timer(std::string_view category) {
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    if (CATEGORIES[i].first == category)
      _state->reset(i);
  }
}

void Scheduler::settings_changed() {
  _state->change([] {});
}

void Scheduler::clock_set() {
  _state->change([] {});
}

void Scheduler::pause_for(double seconds) {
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

double Scheduler::tick() {
  return _state->tick();
}

bool Scheduler::running() const {
  return _state->in_loop;
}

}  // namespace tessaloon

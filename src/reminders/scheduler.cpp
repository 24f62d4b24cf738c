#include "reminders/scheduler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/console.h"
#include "reminders/exercises.h"
#include "settings/number_text.h"

namespace tessaloon {

namespace {

constexpr std::size_t CATEGORY_COUNT = std::tuple_size_v<std::decay_t<decltype(CATEGORIES)>>;
constexpr auto TICK_WAIT = std::chrono::seconds(1);

// A flag with a timed wait that ends as soon as the flag is set.
class Event {
 public:
  void set() {
    {
      std::lock_guard lock(_mutex);
      _set = true;
    }
    _changed.notify_all();
  }

  bool is_set() {
    std::lock_guard lock(_mutex);
    return _set;
  }

  void wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, timeout, [this] { return _set; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _set = false;
};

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

struct CategoryPlan {
  bool enabled;
  double interval_seconds;
};
using TickPlan = std::array<CategoryPlan, CATEGORY_COUNT>;

// What a tick needs of the settings record, or nothing when reminders are paused.
std::optional<TickPlan> plan_tick(const Config& cfg) {
  if (is_paused(cfg))
    return std::nullopt;
  const Config* enabled = member(&cfg, "enabled");
  const Config* intervals = member(&cfg, "intervals_min");
  TickPlan plan;
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    std::string_view key = CATEGORIES[i].first;
    plan[i] = {entry_counts_as_on(member(enabled, key)),
               interval_seconds(member(intervals, key), key)};
  }
  return plan;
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
  Event _stop_event;
  std::mutex last_fired_mutex;
  std::array<double, CATEGORY_COUNT> _last_fired{};
  std::atomic<bool> started{false};
  std::atomic<bool> in_loop{false};

  State(ConfigGetter getter, WallClock wall_clock, ReminderSink sink)
      : cfg_getter(std::move(getter)), clock(std::move(wall_clock)), deliver(std::move(sink)) {
    reset_all();
  }

  void reset(std::size_t index) {
    double now = clock();
    std::lock_guard lock(last_fired_mutex);
    _last_fired[index] = now;
  }

  void reset_all() {
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i)
      reset(i);
  }

  // Restarts the category's timer when its interval has passed; true when it is due.
  bool claim_if_due(std::size_t index, double now, double interval) {
    std::lock_guard lock(last_fired_mutex);
    if (now - _last_fired[index] < interval)
      return false;
    _last_fired[index] = now;
    return true;
  }

  // The view, and with it the record's lock, is gone before anything is delivered.
  std::optional<TickPlan> read_settings() { return plan_tick(cfg_getter().cfg); }

  void tick() {
    std::optional<TickPlan> plan;
    double now = 0;
    bool ready = guarded("Reminder timers failed", [&] {
      plan = read_settings();
      if (plan)
        now = clock();
    });
    if (!ready || !plan)
      return;
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
      const CategoryPlan& category_plan = (*plan)[i];
      if (!category_plan.enabled || !claim_if_due(i, now, category_plan.interval_seconds))
        continue;
      guarded("Reminder delivery failed", [&] {
        ReminderText text = build_reminder_text(CATEGORIES[i].first);
        deliver(text.title, text.message);
      });
    }
  }

  void run() {
    while (!_stop_event.is_set()) {
      tick();
      _stop_event.wait_for(TICK_WAIT);
    }
    in_loop = false;
  }
};

double system_wall_clock() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Scheduler::Scheduler(ConfigGetter cfg_getter, WallClock clock, ReminderSink deliver)
    : _state(std::make_shared<State>(std::move(cfg_getter), std::move(clock), std::move(deliver))) {
}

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
  _state->_stop_event.set();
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

void Scheduler::tick() {
  _state->tick();
}

bool Scheduler::running() const {
  return _state->in_loop;
}

}  // namespace tessaloon

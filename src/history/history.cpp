/*
 * Keeps a journal of reminders in an SQLite file, and in memory while another program holds that
 * file. The recording methods turn each call into a Write for submit, which applies it at once or
 * queues it behind earlier ones. State belongs to the History and its background tasks together,
 * and one mutex guards its phase, connection and queue. The phase starts as waiting, becomes open
 * in take_file or off in turn_off, and ends as closed. SQLite's failures are sorted into busy,
 * which means wait and retry, damage, which starts a new file, and the rest, which are reported.
 */
#include "history/history.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "history/csv.h"
#include "history/sqlite.h"
#include "history/store.h"

namespace tessaloon {

namespace {

// In the order of Outcome's enumerators, as name_of indexes it by their values; these texts are
// what the outcome column stores.
constexpr std::array<std::string_view, 5> OUTCOME_NAMES = {"done", "snoozed", "closed", "expired",
                                                           "none"};

constexpr std::int64_t DAY = 24 * 60 * 60;

// SQLite keeps signed integers; the same bits name the reminder either way.
std::int64_t stored_id(std::uint64_t reminder) {
  return static_cast<std::int64_t>(reminder);
}

std::int64_t whole_seconds(double time) {
  // Floor, not a plain cast, so that times before the epoch round down too: -0.5 gives -1, where a
  // cast gives 0.
  return static_cast<std::int64_t>(std::floor(time));
}

// A thread for each task: tasks are rare (an open, a retry while the file is held).
void on_thread_of_its_own(std::chrono::milliseconds delay, std::function<void()> task) {
  // Detached, so nothing waits for it at exit; the tasks given here hold a shared_ptr to State,
  // which keeps what they touch alive.
  std::thread([delay, task = std::move(task)] {
    std::this_thread::sleep_for(delay);
    task();
  }).detach();
}

struct Shown {
  HistoryRow row;
  std::int64_t reminder;
};
struct Answer {
  std::int64_t reminder;
  Outcome outcome;
};
struct ShownElsewhere {
  std::int64_t reminder;
  std::string shown_by;
};
using Write = std::variant<Shown, Answer, ShownElsewhere>;

}  // namespace

Outcome outcome_of(platform::ReminderOutcome answered) {
  switch (answered) {
    case platform::ReminderOutcome::done:
      return Outcome::done;
    case platform::ReminderOutcome::snoozed:
      return Outcome::snoozed;
    case platform::ReminderOutcome::closed:
      return Outcome::closed;
    case platform::ReminderOutcome::expired:
      return Outcome::expired;
  }
  return Outcome::none;
}

std::string_view name_of(Outcome outcome) {
  return OUTCOME_NAMES.at(static_cast<std::size_t>(outcome));
}

std::string local_date_of(std::int64_t time, const LocalTime& local_time) {
  const std::tm local = local_time(static_cast<std::time_t>(time));
  std::array<char, 16> text{};
  // The remainders bound the digits, so that the ten characters and the terminator fit in text.
  // Padding with zeros makes dates compare as strings in calendar order, which apply relies on:
  // tm_year 124, tm_mon 0, tm_mday 5 gives 2024-01-05.
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", (local.tm_year + 1900) % 10000,
                (local.tm_mon + 1) % 100, local.tm_mday % 100);
  return text.data();
}

// Shared with the tasks in the background, which end without touching the file once it is closed.
struct History::State : std::enable_shared_from_this<State> {
  // waiting: held by another program, tried again later; off: none for the run.
  enum class Phase { waiting, open, off, closed };

  HistoryOptions options;
  // Guards what follows. It is not recursive: try_open, retry and read lock it themselves, and the
  // other methods expect the caller to hold it.
  mutable std::mutex mutex;
  Phase phase = Phase::waiting;
  sqlite::Database db;
  std::deque<Write> pending;  // in order, while the file is held
  std::size_t lost = 0;       // writes past the limit of pending
  bool retry_scheduled = false;
  std::string pruned_on;  // the local date old rows last went on
  bool busy_told = false;
  bool write_failure_told = false;
  bool clock_behind_told = false;

  // The line of the pattern, its %1 … filled in.
  void report(const SourceText& pattern, std::initializer_list<std::string_view> values) const {
    if (options.report) {
      options.report(fill_in(options.localized(pattern), values));
    }
  }

  // One attempt at opening the file; without the lock, as it may wait for another program.
  void try_open(std::chrono::milliseconds wait) {
    std::optional<sqlite::Database> opened;
    std::string failure;
    bool damaged = false;
    try {
      opened = store::open_writable(options, wait);
    } catch (const sqlite::Error& error) {
      if (store::is_busy(error)) {
        std::lock_guard lock(mutex);
        wait_for_file(error.what());
        return;
      }
      // Only damage lets the file be replaced; any other failure here turns the history off and
      // leaves the file in place.
      damaged = store::is_damage(error);
      failure = error.what();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    std::lock_guard lock(mutex);
    if (phase == Phase::closed) {
      return;
    }
    if (opened) {
      take_file(std::move(*opened));
    } else if (damaged) {
      start_anew(failure);
    } else {
      turn_off(failure);
    }
  }

  void wait_for_file(const std::string& reason) {
    if (phase == Phase::closed) {
      return;
    }
    if (!busy_told) {
      busy_told = true;
      report(USER_TEXT("History",
                       "История: файл %1 занят другой программой (%2); напоминания "
                       "хранятся в памяти, пока он не откроется"),
             {options.file.string(), reason});
    }
    schedule_retry();
  }

  void take_file(sqlite::Database opened) {
    // The first attempt opens with a wait of zero, which would make later writes fail at once on a
    // held file.
    sqlite3_busy_timeout(opened.get(), static_cast<int>(options.busy_timeout.count()));
    db = std::move(opened);
    phase = Phase::open;
    write_pending();
    in_background([](State& state) { state.keep_in_order(); });
  }

  void start_anew(const std::string& reason) {
    // Closed before keep_damaged renames the file and its companions, which an open connection
    // would still be using.
    db.reset();
    try {
      store::keep_damaged(options.file);
      take_file(store::open_writable(options, options.busy_timeout));
      report(
          USER_TEXT("History", "История: файл %1 повреждён (%2); он сохранён как %3, начат новый"),
          {options.file.string(), reason,
           store::kept_damaged_name(options.file).filename().string()});
    } catch (const std::exception& error) {
      turn_off(reason + "; " + error.what());
    }
  }

  void turn_off(const std::string& reason) {
    db.reset();
    phase = Phase::off;
    pending.clear();
    report(
        USER_TEXT("History", "История: не удалось открыть %1 (%2); напоминания идут без истории"),
        {options.file.string(), reason});
  }

  void in_background(void (*task)(State&)) {
    try {
      // The caller holds the lock and the task takes it, so later must not run the task inline.
      // The phase is checked when the task runs, as the file may have been closed meanwhile.
      options.later(std::chrono::milliseconds(0), [self = shared_from_this(), task] {
        std::lock_guard lock(self->mutex);
        if (self->phase == Phase::open) {
          task(*self);
        }
      });
    } catch (const std::exception& error) {
      report(USER_TEXT("History", "История: не удалось начать фоновую работу (%1)"),
             {error.what()});
    }
  }

  void schedule_retry() {
    if (retry_scheduled) {
      return;
    }
    try {
      options.later(options.retry_after, [self = shared_from_this()] { self->retry(); });
      // Set once later has accepted the task, so that a throw leaves no flag without a task. retry
      // cannot clear it too early, as it waits for the lock the caller holds.
      retry_scheduled = true;
    } catch (const std::exception& error) {
      turn_off(std::string("cannot try again: ") + error.what());
    }
  }

  // The lock covers only the look at the phase, as try_open locks again. In the open phase it was
  // a busy write that asked for the retry, so the queue is written instead.
  void retry() {
    {
      std::lock_guard lock(mutex);
      retry_scheduled = false;
      if (phase != Phase::waiting) {
        if (phase == Phase::open) {
          write_pending();
        }
        return;
      }
    }
    try_open(options.busy_timeout);
  }

  // The indexes that files from before them lack, then the removal of old rows: off the start,
  // as both read the whole table once.
  void keep_in_order() {
    try {
      store::add_indexes(db.get());
      prune(whole_seconds(options.now));
    } catch (const sqlite::Error& error) {
      if (store::is_damage(error)) {
        start_anew(error.what());
      } else {
        report(USER_TEXT("History", "История: не удалось убрать старые записи (%1)"),
               {error.what()});
      }
    }
  }

  // Removes the rows kept long enough before the earlier of now and the latest row, so that a
  // clock set ahead for a while takes no row with it.
  void prune(std::int64_t now) {
    // Set before the work that may fail: when the removal finds the file busy, the write waits,
    // and its next attempt goes straight to the insert.
    pruned_on = local_date_of(now, options.local_time);
    const std::optional<std::int64_t> newest = store::newest_time(db.get());
    if (!newest) {
      return;
    }
    // A day of tolerance: with the newest row at day 10, a clock at day 9.5 passes and one at day
    // 8 is reported, once for the run.
    if (now < *newest - DAY && !clock_behind_told) {
      clock_behind_told = true;
      report(USER_TEXT("History",
                       "История: часы компьютера, похоже, отстают: на них %1, а "
                       "последнее напоминание показано в %2"),
             {iso_utc(now), iso_utc(*newest)});
    }
    // With now at day 1000 and the newest row at day 990 the limit is day 590. With the clock
    // wrongly at day 2000 it is still 590, not 1600, which would lie past the newest row.
    sqlite::Statement(db.get(), store::PRUNE)
        .bind(1, std::min(now, *newest) - HISTORY_KEEP_SECONDS)
        .step();
  }

  void apply(const Write& write) {
    if (const auto* shown = std::get_if<Shown>(&write)) {
      if (shown->row.local_date > pruned_on) {
        prune(shown->row.time);
      }
      store::insert_row(db.get(), shown->row, shown->reminder);
    } else if (const auto* answer = std::get_if<Answer>(&write)) {
      store::update_outcome(db.get(), answer->reminder, answer->outcome);
    } else {
      const auto& elsewhere = std::get<ShownElsewhere>(write);
      store::update_shown_by(db.get(), elsewhere.reminder, elsewhere.shown_by);
    }
  }

  // Writes at once when nothing waits, else after what waits.
  void submit(Write write) {
    if (phase == Phase::open && pending.empty()) {
      if (!try_write(write)) {
        keep_for_later(std::move(write));
        schedule_retry();
      }
    } else if (phase == Phase::waiting || phase == Phase::open) {
      // Queued without scheduling: whatever left the phase waiting or the queue filled has a retry
      // scheduled or running. In the phases off and closed the write is dropped.
      keep_for_later(std::move(write));
    }
  }

  void keep_for_later(Write write) {
    if (pending.size() < HISTORY_PENDING_LIMIT) {
      pending.push_back(std::move(write));
    } else {
      ++lost;
    }
  }

  void write_pending() {
    while (!pending.empty()) {
      if (!try_write(pending.front())) {
        schedule_retry();
        return;
      }
      pending.pop_front();
    }
    tell_lost("the history was held by another program");
  }

  void tell_lost(const std::string& why) {
    // pending is empty when write_pending calls this and counts only at close: 1000 waiting and 5
    // lost are told as 1005.
    if (lost + pending.size() > 0) {
      report(USER_TEXT("History", "История: не записано напоминаний: %1 (%2)"),
             {std::to_string(lost + pending.size()), why});
      lost = 0;
    }
  }

  // Runs one write; a damaged file is replaced and the write tried once more in the new one.
  // False when the file is held by another program, so the write is to wait.
  bool try_write(const Write& write) {
    try {
      apply(write);
      return true;
    } catch (const sqlite::Error& error) {
      if (store::is_busy(error)) {
        return false;
      }
      // Neither busy nor damage: true although nothing was written, so that one failing write is
      // told and dropped instead of holding up the queue.
      if (!store::is_damage(error)) {
        tell_write_failure(error.what());
        return true;
      }
      start_anew(error.what());
    }
    if (phase == Phase::open) {
      try {
        apply(write);
      } catch (const sqlite::Error& error) {
        tell_write_failure(error.what());
      }
    }
    return true;
  }

  void tell_write_failure(const std::string& reason) {
    if (!write_failure_told) {
      write_failure_told = true;
      report(USER_TEXT("History", "История: напоминание не записано (%1)"), {reason});
    }
  }

  HistoryState state() const {
    switch (phase) {
      case Phase::open:
        return HistoryState::open;
      case Phase::waiting:
        return HistoryState::busy;
      case Phase::off:
      case Phase::closed:
        break;
    }
    return HistoryState::off;
  }

  template <typename Query>
  HistoryState read(const Query& query) const {
    std::lock_guard lock(mutex);
    if (phase != Phase::open) {
      return state();
    }
    try {
      query(db.get());
      return HistoryState::open;
    } catch (const sqlite::Error& error) {
      if (store::is_busy(error)) {
        return HistoryState::busy;
      }
      report(USER_TEXT("History", "История: не удалось прочитать (%1)"), {error.what()});
      // The phase stays open, so off holds for this call alone and the next read tries again. Rows
      // handed over before the failure are not taken back.
      return HistoryState::off;
    }
  }
};

History::History(HistoryOptions options) : _state(std::make_shared<State>()) {
  State& state = *_state;
  state.options = std::move(options);
  if (!state.options.later) {
    state.options.later = on_thread_of_its_own;
  }
  // Counts the start's date as pruned: keep_in_order does that day's removal in the background,
  // and apply prunes only from a later local date on.
  state.pruned_on = local_date_of(whole_seconds(state.options.now), state.options.local_time);
  // No wait here: a file held by another program is tried again in the background.
  state.try_open(std::chrono::milliseconds(0));
}

History::~History() {
  // Needed although State is shared: a sleeping task may hold it for a while yet, and the file
  // would stay open until then.
  close();
}

HistoryState History::state() const {
  std::lock_guard lock(_state->mutex);
  return _state->state();
}

void History::close() {
  std::lock_guard lock(_state->mutex);
  State& state = *_state;
  if (state.phase == State::Phase::closed) {
    return;
  }
  // Before pending is cleared, as its size is part of the count.
  state.tell_lost("the history was still held by another program at exit");
  state.pending.clear();
  state.phase = State::Phase::closed;
  state.db.reset();
}

void History::record_shown(std::uint64_t reminder, double when, std::string_view category,
                           std::string_view item, std::string_view shown_by) {
  std::lock_guard lock(_state->mutex);
  // The same whole second gives both the stored time and the local date, so that the two agree.
  const std::int64_t time = whole_seconds(when);
  _state->submit(
      Shown{{time, local_date_of(time, _state->options.local_time), std::string(category),
             std::string(item), std::string(shown_by), std::string(name_of(Outcome::none))},
            stored_id(reminder)});
}

void History::record_shown_by(std::uint64_t reminder, std::string_view shown_by) {
  std::lock_guard lock(_state->mutex);
  _state->submit(ShownElsewhere{stored_id(reminder), std::string(shown_by)});
}

void History::record_outcome(std::uint64_t reminder, Outcome outcome) {
  std::lock_guard lock(_state->mutex);
  _state->submit(Answer{stored_id(reminder), outcome});
}

HistoryState History::each_row(const std::function<void(const HistoryRow&)>& take) const {
  return _state->read([&](sqlite3* db) { store::each_row(db, take); });
}

HistoryState History::each_day_back_from(std::string_view date,
                                         const std::function<bool(const DayCount&)>& take) const {
  return _state->read([&](sqlite3* db) { store::each_day_back_from(db, date, take); });
}

}  // namespace tessaloon

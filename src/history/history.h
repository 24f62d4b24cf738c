#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reminder_answer.h"
#include "texts.h"

namespace tessaloon {

// What came of a reminder; none until something does (a console line never hears).
enum class Outcome { done, snoozed, closed, expired, none };

std::string_view name_of(Outcome outcome);
// What the history keeps of an answer to a reminder.
Outcome outcome_of(platform::ReminderOutcome answered);

// One reminder shown, as stored: time in whole seconds since the epoch (UTC), the local date it
// belongs to as YYYY-MM-DD, the category's catalog key and the item's name.
struct HistoryRow {
  std::int64_t time = 0;
  std::string local_date;
  std::string category;
  std::string item;
  std::string shown_by;
  std::string outcome;

  bool operator==(const HistoryRow&) const = default;
};

// The reminders of one category on one local date, and how many of them were done.
struct DayCount {
  std::string local_date;
  std::string category;
  int shown = 0;
  int done = 0;

  bool operator==(const DayCount&) const = default;
};

// The broken-down local time of a moment; platform::to_local_tm unless a test gives a zone.
using LocalTime = std::function<std::tm(std::time_t)>;

// The local date of a moment as YYYY-MM-DD.
std::string local_date_of(std::int64_t time, const LocalTime& local_time);

// How long a write waits while a reader of the export holds the file in rollback mode.
inline constexpr std::chrono::milliseconds HISTORY_BUSY_TIMEOUT{1000};
// How often a file that another program holds is tried again.
inline constexpr std::chrono::milliseconds HISTORY_RETRY_AFTER{2000};
// How many writes wait in memory while the file is held; later ones are lost, and counted.
inline constexpr std::size_t HISTORY_PENDING_LIMIT = 1000;

// Runs a task once the delay has passed, on a thread other than the caller's.
using Later = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

struct HistoryOptions {
  std::filesystem::path file;
  double now = 0;  // the start's wall-clock reading: rows older than the keeping time go
  LocalTime local_time;
  // Takes each diagnostic line, without its line end, in the language localized gives.
  std::function<void(const std::string&)> report;
  const char* vfs = nullptr;  // SQLite's file system layer by name; none: the system's own
  std::chrono::milliseconds busy_timeout = HISTORY_BUSY_TIMEOUT;
  Later later = nullptr;  // none: a thread of its own for each task, which sleeps first
  std::chrono::milliseconds retry_after = HISTORY_RETRY_AFTER;
  Translate localized = as_written;
};

// How long rows are kept: those this much older than the earlier of now and the latest row go.
inline constexpr std::int64_t HISTORY_KEEP_SECONDS = 400 * 24 * 60 * 60;

// Whether the history can be read: open; held by another program, so that it opens later; or off
// for the run (it could not be opened, or it is closed).
enum class HistoryState { open, busy, off };

// The journal of reminders shown, written by the running copy alone. Whatever fails is told to
// the report once and never thrown: reminders go on without a history. The file opens at once
// unless another program holds it; then it is tried again in the background while the writes
// wait in memory. The indexes and the removal of old rows are done in the background too, and
// old rows also go at the first reminder of each local day. A damaged file is kept beside (see
// store::keep_damaged) and a new one started. Safe from any thread.
class History {
 public:
  explicit History(HistoryOptions options);
  // Closes the file; a task still in the background ends without touching it.
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  HistoryState state() const;
  // Closes the file at exit, while threads that still hold this may call it: from then on
  // nothing is written or read.
  void close();

  // A reminder shown at when (wall-clock seconds) by the display that declares the name shown_by;
  // its outcome starts as none. The reminder id is what record_outcome later names it by, in this
  // run or a later one.
  void record_shown(std::uint64_t reminder, double when, std::string_view category,
                    std::string_view item, std::string_view shown_by);
  // The display that showed a reminder after all, when the one recorded could not (no notification
  // server answered); recorded after its record_shown. Unknown reminders are ignored.
  void record_shown_by(std::uint64_t reminder, std::string_view shown_by);
  // What came of a reminder shown in this run or an earlier one (a toast answered after the
  // program ended): replaces none and expired, and nothing else, so an answer given after the
  // reminder expired still counts. Unknown reminders are ignored.
  void record_outcome(std::uint64_t reminder, Outcome outcome);

  // The readers hand over what they read while the file is open, and say how the history stood.
  // take runs under the history's lock and must not call it.
  // Every row, oldest first.
  HistoryState each_row(const std::function<void(const HistoryRow&)>& take) const;
  // The counts by local date and category of the dates up to date, the latest first, until take
  // gives false.
  HistoryState each_day_back_from(std::string_view date,
                                  const std::function<bool(const DayCount&)>& take) const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

// How an export of the file ended: every row written, or why not.
enum class ExportEnd { done, not_a_file, busy, unreadable, write_failed };

struct ExportOutcome {
  ExportEnd end = ExportEnd::done;
  std::string reason;  // what SQLite said, for unreadable
};

// Every row of the file as CSV, handed to write in pieces as they are read, while a running copy
// may be writing the file; the header alone when there is no file. write gives false when its
// output refuses the text.
ExportOutcome export_csv(const std::filesystem::path& file,
                         const std::function<bool(std::string_view)>& write);

}  // namespace tessaloon

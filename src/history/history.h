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

struct HistoryOptions {
  std::filesystem::path file;
  double now = 0;  // the start's wall-clock reading: rows older than the keeping time go
  LocalTime local_time;
  // Takes each diagnostic line, without its line end.
  std::function<void(const std::string&)> report;
  const char* vfs = nullptr;  // SQLite's file system layer by name; none: the system's own
  std::chrono::milliseconds busy_timeout = HISTORY_BUSY_TIMEOUT;
};

// How long rows are kept.
inline constexpr std::int64_t HISTORY_KEEP_SECONDS = 400 * 24 * 60 * 60;

// The journal of reminders shown, written by the running copy alone. Whatever fails is told to
// the report once and never thrown: reminders go on without a history. A damaged file is kept
// beside as <file>.bak (with its -wal and -shm) and a new one started. Safe from any thread.
class History {
 public:
  explicit History(HistoryOptions options);
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Whether rows are being written.
  bool available() const;
  // Closes the file at exit, while threads that still hold this may call it: from then on
  // nothing is written or read.
  void close();

  // A reminder shown at when (wall-clock seconds) by the display that declares the name shown_by;
  // its outcome starts as none. The reminder id is what record_outcome later names it by, in this
  // run or a later one.
  void record_shown(std::uint64_t reminder, double when, std::string_view category,
                    std::string_view item, std::string_view shown_by);
  // What came of a reminder shown in this run or an earlier one (a toast answered after the
  // program ended): replaces none and expired, and nothing else, so an answer given after the
  // reminder expired still counts. Unknown reminders are ignored.
  void record_outcome(std::uint64_t reminder, Outcome outcome);

  // Every row, oldest first.
  std::vector<HistoryRow> rows() const;
  // The counts by local date (oldest first) and category.
  std::vector<DayCount> day_counts() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

// Every row of the file, opened read-only while a running copy may be writing it; none when there
// is no file. Throws sqlite::Error (a std::runtime_error) when it cannot be read.
std::vector<HistoryRow> read_history(const std::filesystem::path& file);

}  // namespace tessaloon

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "history/history.h"
#include "history/sqlite.h"

// The history file itself: its schema, its statements and what is done with a damaged one. Used
// by History and the export; not part of the library's interface.
namespace tessaloon::store {

// The statements that touch a few rows, each served by an index.
inline constexpr const char* INSERT_ROW =
    "INSERT INTO reminders (time, local_date, category, item, shown_by, outcome, reminder) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
inline constexpr const char* UPDATE_OUTCOME =
    "UPDATE reminders SET outcome = ?1 WHERE reminder = ?2 AND outcome IN (?3, ?4)";
inline constexpr const char* UPDATE_SHOWN_BY =
    "UPDATE reminders SET shown_by = ?1 WHERE reminder = ?2";
inline constexpr const char* PRUNE = "DELETE FROM reminders WHERE time < ?1";
inline constexpr const char* NEWEST_TIME = "SELECT max(time) FROM reminders";
// Whole days up to ?1, the latest first, so that a reader stops once it has what it needs.
inline constexpr const char* DAY_COUNTS_BACK_FROM =
    "SELECT local_date, category, count(*), sum(outcome = 'done') FROM reminders "
    "WHERE local_date <= ?1 GROUP BY local_date, category "
    "ORDER BY local_date DESC, category DESC";

bool is_damage(const sqlite::Error& error);
// Another connection holds a lock longer than the wait: it passes.
bool is_busy(const sqlite::Error& error);

// Opens the file for writing with its schema in place, waiting at most busy_timeout for a lock.
sqlite::Database open_writable(const HistoryOptions& options,
                               std::chrono::milliseconds busy_timeout);
// The indexes of the statements above; building them on a large file takes a while.
void add_indexes(sqlite3* db);
// The time of the latest row; none without rows.
std::optional<std::int64_t> newest_time(sqlite3* db);

// The file with its companions moved aside as <file>.bak, the earlier ones on to .bak.1 and
// .bak.2, and the oldest dropped.
void keep_damaged(const std::filesystem::path& file);
// The name a damaged file is kept under.
std::filesystem::path kept_damaged_name(const std::filesystem::path& file);

// The row's statement, its parameters bound.
void insert_row(sqlite3* db, const HistoryRow& row, std::int64_t reminder);
void update_outcome(sqlite3* db, std::int64_t reminder, Outcome outcome);
void update_shown_by(sqlite3* db, std::int64_t reminder, std::string_view shown_by);

// Hands over every row, oldest first.
void each_row(sqlite3* db, const std::function<void(const HistoryRow&)>& take);
// Hands over the counts of DAY_COUNTS_BACK_FROM until take gives false.
void each_day_back_from(sqlite3* db, std::string_view date,
                        const std::function<bool(const DayCount&)>& take);

// What is there but is no regular file, which SQLite would wait on (a FIFO) or take for an empty
// database (a device).
class NotARegularFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens an existing file read-only (mode=ro, so that the -wal is still read, also in a folder
// that cannot be written); none when there is no file. Throws NotARegularFile or sqlite::Error.
std::optional<sqlite::Database> open_read_only(const std::filesystem::path& file);

}  // namespace tessaloon::store

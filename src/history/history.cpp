#include "history/history.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>

#include "history/sqlite.h"

namespace tessaloon {

namespace {

namespace fs = std::filesystem;

constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS reminders ("
    "time INTEGER NOT NULL, local_date TEXT NOT NULL, category TEXT NOT NULL, "
    "item TEXT NOT NULL, shown_by TEXT NOT NULL, outcome TEXT NOT NULL, reminder INTEGER)";
// Files made before rows named their reminder gain the column; their rows keep none.
constexpr const char* REMINDER_COLUMN_CHECK =
    "SELECT count(*) FROM pragma_table_info('reminders') WHERE name = 'reminder'";
constexpr const char* REMINDER_COLUMN_ADDITION =
    "ALTER TABLE reminders ADD COLUMN reminder INTEGER";

// The page cache in KiB: the program writes a row now and then and reads a few hundred at most.
constexpr const char* SMALL_CACHE = "PRAGMA cache_size = -64";

constexpr std::array<std::string_view, 5> OUTCOME_NAMES = {"done", "snoozed", "closed", "expired",
                                                           "none"};

// SQLite keeps signed integers; the same bits name the reminder either way.
std::int64_t stored_id(std::uint64_t reminder) {
  return static_cast<std::int64_t>(reminder);
}

bool is_damage(const sqlite::Error& error) {
  return error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB;
}

// The failures of a file system whose shared memory WAL cannot use (a network folder).
bool is_shared_memory_failure(const sqlite::Error& error) {
  switch (error.extended_code()) {
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_SHMLOCK:
      return true;
    default:
      // A file left in WAL mode cannot be opened without the shared memory.
      return error.code() == SQLITE_CANTOPEN || error.code() == SQLITE_PROTOCOL;
  }
}

void use_rollback_journal(sqlite3* db) {
  // Exclusive for the switch: SQLite then keeps the WAL index in memory, so a file left in WAL
  // mode converts without the shared memory.
  sqlite::exec(db, "PRAGMA locking_mode = EXCLUSIVE");
  sqlite::exec(db, "PRAGMA journal_mode = DELETE");
  sqlite::exec(db, "PRAGMA locking_mode = NORMAL; PRAGMA synchronous = FULL");
}

// The schema and the removal of old rows: the first reads and writes, where a damaged file or
// a file system without WAL's shared memory shows.
void prepare(sqlite3* db, double now) {
  // Reads the schema, so only once the journal is chosen.
  sqlite::exec(db, SMALL_CACHE);
  sqlite::exec(db, SCHEMA);
  sqlite::Statement(db, "DELETE FROM reminders WHERE time < ?1")
      .bind(1, static_cast<std::int64_t>(std::floor(now)) - HISTORY_KEEP_SECONDS)
      .step();
  // After the first read of the table, so that a damaged file is kept aside as it was.
  if (sqlite::text_of(db, REMINDER_COLUMN_CHECK) == "0") {
    sqlite::exec(db, REMINDER_COLUMN_ADDITION);
  }
}

sqlite::Database open_writable(const HistoryOptions& options) {
  const auto open = [&] {
    sqlite::Database db =
        sqlite::open(options.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                     options.vfs);
    // Closing keeps the -wal, so that a damaged file's goes aside with it as it was.
    int persist = 1;
    sqlite3_file_control(db.get(), nullptr, SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_busy_timeout(db.get(), static_cast<int>(options.busy_timeout.count()));
    return db;
  };
  sqlite::Database db = open();
  try {
    if (sqlite::text_of(db.get(), "PRAGMA journal_mode = WAL") == "wal") {
      // A kill loses no committed row in WAL mode; a power cut may lose the last ones.
      sqlite::exec(db.get(), "PRAGMA synchronous = NORMAL");
    } else {
      use_rollback_journal(db.get());
    }
    prepare(db.get(), options.now);
    return db;
  } catch (const sqlite::Error& error) {
    if (!is_shared_memory_failure(error)) {
      throw;
    }
  }
  db.reset();  // before the second opening, which would otherwise share its locks
  db = open();
  use_rollback_journal(db.get());
  prepare(db.get(), options.now);
  return db;
}

fs::path beside(const fs::path& file, const char* suffix) {
  fs::path other = file;
  other += suffix;
  return other;
}

// The file and its companions as <file>.bak, <file>.bak-wal and <file>.bak-shm, replacing an
// earlier copy.
void keep_damaged(const fs::path& file) {
  for (const char* part : {"", "-wal", "-shm"}) {
    const fs::path from = beside(file, part);
    const fs::path to = beside(file, (std::string(".bak") + part).c_str());
    std::error_code ignored;
    fs::remove(to, ignored);
    if (fs::exists(from, ignored)) {
      fs::rename(from, to);
    }
  }
}

std::vector<HistoryRow> select_rows(sqlite3* db) {
  sqlite::Statement select(
      db,
      "SELECT time, local_date, category, item, shown_by, outcome FROM reminders ORDER BY rowid");
  std::vector<HistoryRow> rows;
  while (select.step()) {
    rows.push_back({select.integer(0), select.text(1), select.text(2), select.text(3),
                    select.text(4), select.text(5)});
  }
  return rows;
}

std::vector<DayCount> select_day_counts(sqlite3* db) {
  sqlite::Statement select(db,
                           "SELECT local_date, category, count(*), sum(outcome = 'done') "
                           "FROM reminders GROUP BY local_date, category ORDER BY local_date");
  std::vector<DayCount> counts;
  while (select.step()) {
    counts.push_back({select.text(0), select.text(1), static_cast<int>(select.integer(2)),
                      static_cast<int>(select.integer(3))});
  }
  return counts;
}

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
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", (local.tm_year + 1900) % 10000,
                (local.tm_mon + 1) % 100, local.tm_mday % 100);
  return text.data();
}

struct History::State {
  HistoryOptions options;
  mutable std::mutex mutex;
  sqlite::Database db;
  bool write_failure_told = false;

  void report(const std::string& line) const {
    if (options.report) {
      options.report(line);
    }
  }

  void open() {
    try {
      db = open_writable(options);
    } catch (const sqlite::Error& error) {
      if (!is_damage(error)) {
        report_unavailable(error.what());
        return;
      }
      start_anew(error.what());
    } catch (const std::exception& error) {
      report_unavailable(error.what());
    }
  }

  void start_anew(const std::string& reason) {
    db.reset();
    try {
      keep_damaged(options.file);
      db = open_writable(options);
      report("History: " + options.file.string() + " is damaged (" + reason + "); kept as " +
             beside(options.file, ".bak").filename().string() + ", a new one is started");
    } catch (const std::exception& error) {
      db.reset();
      report_unavailable(reason + "; " + error.what());
    }
  }

  void report_unavailable(const std::string& reason) const {
    report("History: cannot open " + options.file.string() + " (" + reason +
           "); reminders go on without a history");
  }

  // Runs one write; a damaged file is replaced and the write tried once more in the new one.
  template <typename Write>
  void write(const Write& body) {
    if (!db) {
      return;
    }
    try {
      body();
      return;
    } catch (const sqlite::Error& error) {
      if (!is_damage(error)) {
        tell_write_failure(error.what());
        return;
      }
      start_anew(error.what());
    }
    if (db) {
      try {
        body();
      } catch (const sqlite::Error& error) {
        tell_write_failure(error.what());
      }
    }
  }

  // What the query gives; nothing without a file or when it fails.
  template <typename Result, typename Query>
  Result read(const Query& query) const {
    if (!db) {
      return {};
    }
    try {
      return query(db.get());
    } catch (const sqlite::Error& error) {
      report(std::string("History: cannot read (") + error.what() + ")");
      return {};
    }
  }

  void tell_write_failure(const std::string& reason) {
    if (!write_failure_told) {
      write_failure_told = true;
      report("History: a reminder was not recorded (" + reason + ")");
    }
  }
};

History::History(HistoryOptions options) : _state(std::make_unique<State>()) {
  _state->options = std::move(options);
  _state->open();
}

History::~History() = default;

bool History::available() const {
  std::lock_guard lock(_state->mutex);
  return static_cast<bool>(_state->db);
}

void History::close() {
  std::lock_guard lock(_state->mutex);
  _state->db.reset();
}

void History::record_shown(std::uint64_t reminder, double when, std::string_view category,
                           std::string_view item, std::string_view shown_by) {
  std::lock_guard lock(_state->mutex);
  State& state = *_state;
  const auto time = static_cast<std::int64_t>(std::floor(when));
  state.write([&] {
    sqlite::Statement(state.db.get(),
                      "INSERT INTO reminders (time, local_date, category, item, shown_by, outcome, "
                      "reminder) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, time)
        .bind(2, local_date_of(time, state.options.local_time))
        .bind(3, category)
        .bind(4, item)
        .bind(5, shown_by)
        .bind(6, name_of(Outcome::none))
        .bind(7, stored_id(reminder))
        .step();
  });
}

void History::record_outcome(std::uint64_t reminder, Outcome outcome) {
  std::lock_guard lock(_state->mutex);
  State& state = *_state;
  state.write([&] {
    sqlite::Statement(
        state.db.get(),
        "UPDATE reminders SET outcome = ?1 WHERE reminder = ?2 AND outcome IN (?3, ?4)")
        .bind(1, name_of(outcome))
        .bind(2, stored_id(reminder))
        .bind(3, name_of(Outcome::none))
        .bind(4, name_of(Outcome::expired))
        .step();
  });
}

std::vector<HistoryRow> History::rows() const {
  std::lock_guard lock(_state->mutex);
  return _state->read<std::vector<HistoryRow>>(select_rows);
}

std::vector<DayCount> History::day_counts() const {
  std::lock_guard lock(_state->mutex);
  return _state->read<std::vector<DayCount>>(select_day_counts);
}

std::vector<HistoryRow> read_history(const fs::path& file) {
  std::error_code unknown;
  if (!fs::exists(file, unknown)) {
    return {};
  }
  const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READONLY);
  sqlite3_busy_timeout(db.get(), 2000);
  // A file the running copy has only just made may not hold the table yet.
  if (sqlite::text_of(db.get(), "SELECT count(*) FROM sqlite_master WHERE name = 'reminders'") ==
      "0") {
    return {};
  }
  return select_rows(db.get());
}

}  // namespace tessaloon

#include "history/store.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace tessaloon::store {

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
// The statistics read whole days from the date index alone.
constexpr const char* INDEXES =
    "CREATE INDEX IF NOT EXISTS reminders_by_reminder ON reminders (reminder);"
    "CREATE INDEX IF NOT EXISTS reminders_by_time ON reminders (time);"
    "CREATE INDEX IF NOT EXISTS reminders_by_date ON reminders (local_date, category, outcome)";

// The page cache in KiB: the program writes a row now and then, and reads stream.
constexpr const char* SMALL_CACHE = "PRAGMA cache_size = -64";

// How many damaged files are kept: <file>.bak, .bak.1, .bak.2.
constexpr int DAMAGED_KEPT = 3;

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

// The schema: the first reads and writes, where a damaged file or a file system without WAL's
// shared memory shows.
void prepare(sqlite3* db) {
  // Reads the schema, so only once the journal is chosen.
  sqlite::exec(db, SMALL_CACHE);
  sqlite::exec(db, SCHEMA);
  // Reads the table, so that a damaged file shows before anything is written to it.
  newest_time(db);
  if (sqlite::text_of(db, REMINDER_COLUMN_CHECK) == "0") {
    sqlite::exec(db, REMINDER_COLUMN_ADDITION);
  }
}

fs::path beside(const fs::path& file, std::string_view suffix) {
  fs::path other = file;
  other += std::string(suffix);
  return other;
}

// The name of the damaged copy of a generation: <file>.bak, <file>.bak.1, ...
std::string damaged_suffix(int generation) {
  return generation == 0 ? ".bak" : ".bak." + std::to_string(generation);
}

// Moves the file with its -wal and -shm to the names of another suffix, replacing those.
void move_with_companions(const fs::path& from, const fs::path& to) {
  for (const char* part : {"", "-wal", "-shm"}) {
    std::error_code ignored;
    fs::remove(beside(to, part), ignored);
  }
  for (const char* part : {"", "-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(beside(from, part), ignored)) {
      fs::rename(beside(from, part), beside(to, part));
    }
  }
}

// Whatever is at the path but a regular file (or a link to one).
bool is_other_than_file(const fs::path& file) {
  std::error_code unknown;
  const fs::file_status status = fs::status(file, unknown);
  return !unknown && fs::exists(status) && !fs::is_regular_file(status);
}

// A path as an SQLite file URI with the given query: every byte of the path but the unreserved
// ones percent-encoded, so that no name can carry a query parameter.
std::string file_uri(const fs::path& file, std::string_view query) {
  const std::u8string path = fs::absolute(file).generic_u8string();
  // A Windows path starts with its drive: file:///C:/...
  std::string uri = path.starts_with(u8"/") ? "file://" : "file:///";
  for (const char8_t c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) ||
        std::string_view("-._~/:").find(static_cast<char>(byte)) != std::string_view::npos) {
      uri += static_cast<char>(byte);
    } else {
      std::array<char, 4> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "%%%02X", byte);
      uri += escaped.data();
    }
  }
  return uri + "?" + std::string(query);
}

sqlite::Database open_uri_read_only(const fs::path& file, std::string_view query) {
  sqlite::Database db = sqlite::open(file_uri(file, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  sqlite3_busy_timeout(db.get(), 2000);
  sqlite::exec(db.get(), SMALL_CACHE);
  // The first read: where a WAL file cannot be read, it shows here.
  sqlite::exec(db.get(), "PRAGMA schema_version");
  return db;
}

}  // namespace

bool is_damage(const sqlite::Error& error) {
  return error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB;
}

bool is_busy(const sqlite::Error& error) {
  return error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED;
}

sqlite::Database open_writable(const HistoryOptions& options,
                               std::chrono::milliseconds busy_timeout) {
  if (is_other_than_file(options.file)) {
    throw NotARegularFile("not a regular file");
  }
  const auto open = [&] {
    sqlite::Database db =
        sqlite::open(options.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                     options.vfs);
    // Closing keeps the -wal, so that a damaged file's goes aside with it as it was.
    int persist = 1;
    sqlite3_file_control(db.get(), nullptr, SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busy_timeout.count()));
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
    prepare(db.get());
    return db;
  } catch (const sqlite::Error& error) {
    if (!is_shared_memory_failure(error)) {
      throw;
    }
  }
  db.reset();  // before the second opening, which would otherwise share its locks
  db = open();
  use_rollback_journal(db.get());
  prepare(db.get());
  return db;
}

void add_indexes(sqlite3* db) {
  sqlite::exec(db, INDEXES);
}

std::optional<std::int64_t> newest_time(sqlite3* db) {
  sqlite::Statement select(db, NEWEST_TIME);
  if (select.step() && !select.is_null(0)) {
    return select.integer(0);
  }
  return std::nullopt;
}

void keep_damaged(const fs::path& file) {
  for (int generation = DAMAGED_KEPT - 1; generation > 0; --generation) {
    move_with_companions(beside(file, damaged_suffix(generation - 1)),
                         beside(file, damaged_suffix(generation)));
  }
  move_with_companions(file, kept_damaged_name(file));
}

fs::path kept_damaged_name(const fs::path& file) {
  return beside(file, damaged_suffix(0));
}

void insert_row(sqlite3* db, const HistoryRow& row, std::int64_t reminder) {
  sqlite::Statement(db, INSERT_ROW)
      .bind(1, row.time)
      .bind(2, row.local_date)
      .bind(3, row.category)
      .bind(4, row.item)
      .bind(5, row.shown_by)
      .bind(6, row.outcome)
      .bind(7, reminder)
      .step();
}

void update_outcome(sqlite3* db, std::int64_t reminder, Outcome outcome) {
  sqlite::Statement(db, UPDATE_OUTCOME)
      .bind(1, name_of(outcome))
      .bind(2, reminder)
      .bind(3, name_of(Outcome::none))
      .bind(4, name_of(Outcome::expired))
      .step();
}

void update_shown_by(sqlite3* db, std::int64_t reminder, std::string_view shown_by) {
  sqlite::Statement(db, UPDATE_SHOWN_BY).bind(1, shown_by).bind(2, reminder).step();
}

void each_row(sqlite3* db, const std::function<void(const HistoryRow&)>& take) {
  sqlite::Statement select(
      db,
      "SELECT time, local_date, category, item, shown_by, outcome FROM reminders ORDER BY rowid");
  while (select.step()) {
    take({select.integer(0), select.text(1), select.text(2), select.text(3), select.text(4),
          select.text(5)});
  }
}

void each_day_back_from(sqlite3* db, std::string_view date,
                        const std::function<bool(const DayCount&)>& take) {
  sqlite::Statement select(db, DAY_COUNTS_BACK_FROM);
  select.bind(1, date);
  while (select.step()) {
    if (!take({select.text(0), select.text(1), static_cast<int>(select.integer(2)),
               static_cast<int>(select.integer(3))})) {
      return;
    }
  }
}

std::optional<sqlite::Database> open_read_only(const fs::path& file) {
  std::error_code unknown;
  if (!fs::exists(file, unknown)) {
    return std::nullopt;
  }
  if (is_other_than_file(file)) {
    throw NotARegularFile("not a regular file");
  }
  try {
    return open_uri_read_only(file, "mode=ro");
  } catch (const sqlite::Error& error) {
    // A WAL file whose writer has ended, in a folder that cannot be written: SQLite can make no
    // -shm for it. Without a -wal there is nothing that immutable would leave unread.
    if (error.code() != SQLITE_CANTOPEN || fs::exists(beside(file, "-wal"), unknown)) {
      throw;
    }
  }
  return open_uri_read_only(file, "mode=ro&immutable=1");
}

}  // namespace tessaloon::store

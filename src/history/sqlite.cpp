#include "history/sqlite.h"

#include <mutex>

namespace tessaloon::sqlite {

namespace {

// The connection describes its latest failure, so this must run before another call on it. Without
// a connection the bare code supplies the text.
[[noreturn]] void fail(sqlite3* db, int code) {
  throw Error(db ? sqlite3_extended_errcode(db) : code,
              db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void check(sqlite3* db, int code) {
  if (code != SQLITE_OK) {
    fail(db, code);
  }
}

// Before SQLite starts, so only where nothing else has started it yet (else it keeps its own).
void allocate_pages_as_read() {
  static std::once_flag configured;
  std::call_once(configured, [] {
    // A connection's first read would take 20 pages (87 KiB) in one block that stays for the
    // run, however small its cache: a history at rest reads a few pages.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  });
}

}  // namespace

Database open(const std::filesystem::path& file, int flags, const char* vfs) {
  allocate_pages_as_read();
  sqlite3* raw = nullptr;
  // SQLite takes UTF-8 on every system.
  const std::u8string name = file.u8string();
  const int code = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &raw,
                                   flags | SQLITE_OPEN_EXRESCODE, vfs);
  Database db(raw);
  if (code != SQLITE_OK) {
    fail(db.get(), code);
  }
  return db;
}

void exec(sqlite3* db, const char* sql) {
  check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
  sqlite3_stmt* raw = nullptr;
  check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr));
  _statement.reset(raw);
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(_db, sqlite3_bind_int64(_statement.get(), index, value));
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer need not outlive the call.
// Parameters count from 1, columns from 0.
Statement& Statement::bind(int index, std::string_view text) {
  check(_db, sqlite3_bind_text(_statement.get(), index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT));
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(_statement.get());
  if (code == SQLITE_ROW) {
    return true;
  }
  if (code == SQLITE_DONE) {
    return false;
  }
  fail(_db, code);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(_statement.get(), column);
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(_statement.get(), column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
  // The text is fetched before its length, as the fetch may convert the value and change the byte
  // count. An SQL NULL becomes an empty string.
  const auto* bytes = sqlite3_column_text(_statement.get(), column);
  return bytes
             ? std::string(reinterpret_cast<const char*>(bytes),
                           static_cast<std::size_t>(sqlite3_column_bytes(_statement.get(), column)))
             : std::string();
}

std::string text_of(sqlite3* db, const char* sql) {
  Statement statement(db, sql);
  return statement.step() ? statement.text(0) : std::string();
}

}  // namespace tessaloon::sqlite

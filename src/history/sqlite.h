#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace tessaloon::sqlite {

// A failed SQLite call, with its primary result code (SQLITE_CORRUPT, SQLITE_BUSY, ...).
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& what) : std::runtime_error(what), _code(code) {}
  int code() const { return _code & 0xff; }
  int extended_code() const { return _code; }

 private:
  int _code;
};

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Opens the file with the flags (SQLITE_OPEN_*), through the named VFS (none: the default).
Database open(const std::filesystem::path& file, int flags, const char* vfs = nullptr);

// Runs statements that give no rows.
void exec(sqlite3* db, const char* sql);

// One prepared statement; the columns are read while step() has just given true.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  // True while a row is at hand; false once the statement is done.
  bool step();
  std::int64_t integer(int column) const;
  bool is_null(int column) const;
  std::string text(int column) const;

 private:
  sqlite3* _db;
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> _statement;
};

// The first column of the statement's first row as text.
std::string text_of(sqlite3* db, const char* sql);

}  // namespace tessaloon::sqlite

#include "history/history.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/sqlite.h"
#include "support/files.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::read_bytes;
using test::write_bytes;

constexpr std::int64_t DAY = 24 * 60 * 60;

std::int64_t utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return (sys_days(year_month_day{year(y), month(m), day(d)}) + hours(hh) + minutes(mm) +
          seconds(ss))
      .time_since_epoch()
      .count();
}

// Central European time: UTC+1, and UTC+2 from 2025-03-30 01:00 UTC.
const std::int64_t SUMMER_STARTS = utc(2025, 3, 30, 1, 0, 0);

std::tm central_european(std::time_t time) {
  const sys_seconds local{seconds(time + (time < SUMMER_STARTS ? 3600 : 7200))};
  const sys_days date = floor<days>(local);
  const year_month_day ymd{date};
  const hh_mm_ss clock{local - date};
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(clock.hours().count());
  tm.tm_min = static_cast<int>(clock.minutes().count());
  tm.tm_sec = static_cast<int>(clock.seconds().count());
  return tm;
}

class HistoryTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path file = dir.path() / "history.sqlite3";
  std::vector<std::string> reports;
  double now = static_cast<double>(utc(2025, 3, 30, 12, 0, 0));

  std::unique_ptr<History> open(const char* vfs = nullptr,
                                std::chrono::milliseconds busy_timeout = HISTORY_BUSY_TIMEOUT) {
    return std::make_unique<History>(HistoryOptions{
        file, now, central_european, [this](const std::string& line) { reports.push_back(line); },
        vfs, busy_timeout});
  }

  std::string journal_mode() {
    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE);
    return sqlite::text_of(db.get(), "PRAGMA journal_mode");
  }
};

TEST_F(HistoryTest, RowsBelongToTheLocalDayOfTheirMomentAcrossMidnightAndTheSummerTimeChange) {
  struct Case {
    std::int64_t time;
    const char* local_date;
  };
  const Case cases[] = {
      {utc(2025, 3, 29, 22, 59, 59), "2025-03-29"},  // 23:59:59 at UTC+1
      {utc(2025, 3, 29, 23, 0, 0), "2025-03-30"},    // midnight
      {SUMMER_STARTS - 1, "2025-03-30"},             // 01:59:59, then 03:00
      {utc(2025, 3, 30, 21, 59, 59), "2025-03-30"},  // 23:59:59 at UTC+2
      {utc(2025, 3, 30, 22, 0, 0), "2025-03-31"},
  };
  auto history = open();
  ASSERT_TRUE(history->available());
  std::uint64_t id = 0;
  for (const Case& c : cases) {
    history->record_shown(++id, static_cast<double>(c.time) + 0.75, "eye", "Моргание",
                          "notification");
  }
  const std::vector<HistoryRow> rows = history->rows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], (HistoryRow{cases[i].time, cases[i].local_date, "eye", "Моргание",
                                   "notification", "none"}))
        << i;
  }
  EXPECT_EQ(history->day_counts(), (std::vector<DayCount>{{"2025-03-29", "eye", 1, 0},
                                                          {"2025-03-30", "eye", 3, 0},
                                                          {"2025-03-31", "eye", 1, 0}}));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(journal_mode(), "wal");
}

TEST_F(HistoryTest, ALaterAnswerReplacesExpiredAndNothingElseAndOutlivesTheRun) {
  struct Case {
    std::vector<Outcome> outcomes;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {{}, "none"},
      {{Outcome::expired}, "expired"},
      {{Outcome::expired, Outcome::done}, "done"},
      {{Outcome::expired, Outcome::snoozed}, "snoozed"},
      {{Outcome::done, Outcome::expired}, "done"},
      {{Outcome::closed, Outcome::done}, "closed"},
      {{Outcome::snoozed, Outcome::done}, "snoozed"},
  };
  {
    auto history = open();
    for (std::uint64_t id = 0; id < cases.size(); ++id) {
      history->record_shown(id, now, "water", "Стакан воды", "toast");
    }
    for (std::uint64_t id = 0; id < cases.size(); ++id) {
      for (const Outcome outcome : cases[id].outcomes) {
        history->record_outcome(id, outcome);
      }
    }
    history->record_outcome(99, Outcome::done);  // never shown: nothing
  }
  // A toast of that run answered in the next one, the program started to take the answer.
  open()->record_outcome(1, Outcome::done);
  const std::vector<HistoryRow> rows = open()->rows();
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rows[i].outcome, i == 1 ? "done" : cases[i].stored) << i;
  }
  EXPECT_EQ(open()->day_counts(), (std::vector<DayCount>{{"2025-03-30", "water", 7, 3}}));
}

TEST_F(HistoryTest, AFileFromBeforeRowsNamedTheirReminderKeepsItsRowsAndTakesNewAnswers) {
  {
    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite::exec(db.get(),
                 "CREATE TABLE reminders (time INTEGER NOT NULL, local_date TEXT NOT NULL, "
                 "category TEXT NOT NULL, item TEXT NOT NULL, shown_by TEXT NOT NULL, "
                 "outcome TEXT NOT NULL);"
                 "INSERT INTO reminders VALUES (1743300000, '2025-03-30', 'eye', 'old', "
                 "'toast', 'none')");
  }
  auto history = open();
  history->record_shown(5, now, "eye", "new", "toast");
  history->record_outcome(5, Outcome::snoozed);
  history->record_outcome(0, Outcome::done);  // the old row names no reminder
  const std::vector<HistoryRow> rows = history->rows();
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].item, "old");
  EXPECT_EQ(rows[0].outcome, "none");
  EXPECT_EQ(rows[1].outcome, "snoozed");
  EXPECT_TRUE(reports.empty()) << reports[0];
}

TEST_F(HistoryTest, RowsOlderThanTheKeepingTimeGoAtStart) {
  {
    auto history = open();
    history->record_shown(1, now - static_cast<double>(HISTORY_KEEP_SECONDS) - 1, "eye", "old",
                          "console");
    history->record_shown(2, now - static_cast<double>(HISTORY_KEEP_SECONDS) + DAY, "eye", "kept",
                          "console");
    EXPECT_EQ(history->rows().size(), 2U) << "only at start";
  }
  const std::vector<HistoryRow> rows = open()->rows();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].item, "kept");
}

TEST_F(HistoryTest, OnceClosedItLetsGoOfTheFileAndIgnoresLateCalls) {
  auto history = open();
  history->record_shown(1, now, "eye", "kept", "toast");
  history->close();
  EXPECT_FALSE(history->available());
  history->record_shown(2, now, "eye", "late", "toast");
  history->record_outcome(1, Outcome::done);
  EXPECT_TRUE(history->rows().empty());
  // Windows refuses to remove a file still open.
  for (const char* part : {"", "-wal", "-shm"}) {
    std::error_code unknown;
    fs::remove(file.string() + part, unknown);
    EXPECT_FALSE(unknown) << part << ": " << unknown.message();
  }
  EXPECT_TRUE(reports.empty());
}

// A file whose second page (the table's) is overwritten: SQLite finds it damaged on reading.
std::string with_garbled_table(const fs::path& file) {
  {
    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite::exec(db.get(),
                 "PRAGMA page_size = 4096; CREATE TABLE reminders (time INTEGER NOT NULL, "
                 "local_date TEXT NOT NULL, category TEXT NOT NULL, item TEXT NOT NULL, "
                 "shown_by TEXT NOT NULL, outcome TEXT NOT NULL);"
                 "INSERT INTO reminders VALUES (1, 'a', 'b', 'c', 'd', 'e')");
  }
  std::string bytes = read_bytes(file);
  bytes.replace(4096, 4096, std::string(4096, '\xA5'));
  return bytes;
}

TEST_F(HistoryTest, ADamagedFileIsKeptBesideWithItsCompanionsAndANewOneStarted) {
  const std::vector<std::pair<const char*, std::string>> damages = {
      {"not a database", std::string(8192, 'x')},
      {"a garbled table", with_garbled_table(file)},
  };
  for (const auto& [what, bytes] : damages) {
    SCOPED_TRACE(what);
    reports.clear();
    for (const char* part : {".bak", ".bak-wal", ".bak-shm"}) {
      fs::remove(file.string() + part);
    }
    write_bytes(file, bytes);
    write_bytes(file.string() + "-wal", "the old wal");
    write_bytes(file.string() + "-shm", "the old shm");
    auto history = open();
    ASSERT_TRUE(history->available());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_NE(reports[0].find("damaged"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("history.sqlite3.bak"), std::string::npos) << reports[0];
    EXPECT_EQ(read_bytes(file.string() + ".bak"), bytes);
    EXPECT_EQ(read_bytes(file.string() + ".bak-wal"), "the old wal");
    // SQLite rebuilds the shared memory from the WAL on opening: only its place is kept.
    EXPECT_TRUE(fs::exists(file.string() + ".bak-shm"));
    history->record_shown(1, now, "posture", "Спина", "balloon");
    EXPECT_EQ(history->rows().size(), 1U);
    EXPECT_EQ(reports.size(), 1U);
  }
}

TEST_F(HistoryTest, AFileThatCannotBeOpenedLeavesTheRunWithoutHistoryAndSaysSoOnce) {
  fs::create_directory(file);
  auto history = open();
  EXPECT_FALSE(history->available());
  history->record_shown(1, now, "eye", "x", "console");
  history->record_outcome(1, Outcome::done);
  EXPECT_TRUE(history->rows().empty());
  EXPECT_TRUE(history->day_counts().empty());
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find("without a history"), std::string::npos) << reports[0];
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
}

TEST_F(HistoryTest, ABusyFileIsNeverTakenForADamagedOne) {
  open()->record_shown(1, now, "eye", "kept", "toast");
  const sqlite::Database holder = sqlite::open(file, SQLITE_OPEN_READWRITE);
  sqlite::exec(holder.get(), "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE");
  // Held past any wait: how long the wait is does not matter.
  auto history = open(nullptr, std::chrono::milliseconds(50));
  EXPECT_FALSE(history->available());
  EXPECT_EQ(reports.size(), 1U);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  sqlite::exec(holder.get(), "COMMIT");
}

// A write that fails for a reason other than damage loses that row alone, and says so once, not
// at every reminder.
TEST_F(HistoryTest, AWriteThatFailsIsToldOnceAndTheFileIsKept) {
  auto history = open();
  history->record_shown(1, now, "eye", "kept", "toast");
  const sqlite::Database other = sqlite::open(file, SQLITE_OPEN_READWRITE);
  sqlite::exec(other.get(), "ALTER TABLE reminders RENAME TO elsewhere");
  history->record_shown(2, now, "eye", "lost", "toast");
  history->record_outcome(2, Outcome::done);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find("was not recorded"), std::string::npos) << reports[0];
  EXPECT_FALSE(fs::exists(file.string() + ".bak")) << "a failed write was taken for damage";
}

// SQLite's own layer for file systems without POSIX locks (a network folder) has no shared
// memory, so WAL cannot work there.
TEST_F(HistoryTest, WhereWalCannotWorkARollbackJournalDoes) {
  if (!sqlite3_vfs_find("unix-dotfile")) {
    GTEST_SKIP() << "no SQLite file system layer without shared memory here";
  }
  for (const bool left_in_wal : {false, true}) {
    SCOPED_TRACE(testing::Message() << "left in WAL: " << left_in_wal);
    file = dir.path() / (left_in_wal ? "wal.sqlite3" : "new.sqlite3");
    reports.clear();
    if (left_in_wal) {
      open()->record_shown(1, now, "eye", "before", "toast");
      ASSERT_EQ(journal_mode(), "wal");
    }
    {
      auto history = open("unix-dotfile");
      ASSERT_TRUE(history->available()) << (reports.empty() ? "" : reports[0]);
      history->record_shown(2, now, "eye", "after", "toast");
      history->record_outcome(2, Outcome::done);
    }
    EXPECT_TRUE(reports.empty()) << reports[0];
    EXPECT_EQ(journal_mode(), "delete");
    const std::vector<HistoryRow> rows = read_history(file);
    ASSERT_EQ(rows.size(), left_in_wal ? 2U : 1U);
    EXPECT_EQ(rows.back().outcome, "done");
  }
}

TEST_F(HistoryTest, TheExportReadsWhileTheRunningCopyWrites) {
  EXPECT_TRUE(read_history(file).empty()) << "no file yet";
  EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";
  write_bytes(file, "");
  EXPECT_TRUE(read_history(file).empty()) << "a file just made, without its table";
  auto history = open();
  history->record_shown(1, now, "movement", "Приседания", "toast");
  EXPECT_EQ(read_history(file), history->rows());
  history->record_shown(2, now + 60, "movement", "Приседания", "toast");
  EXPECT_EQ(read_history(file).size(), 2U);
}

}  // namespace
}  // namespace tessaloon

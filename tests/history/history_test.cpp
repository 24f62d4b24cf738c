/*
 * Runs the reminder history against real SQLite files in a temporary folder. The fixture supplies
 * the time, the time zone, the list that collects messages to the user, and the queues for
 * background tasks, so results don't depend on the computer's clock or zone and a later attempt
 * happens only when a test calls for it. A typical test opens a history, records reminders and
 * answers under ids it chose, then reads the rows back and checks what was reported. Others first
 * damage, lock or replace the file, or open it through a second connection.
 */
#include "history/history.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/csv.h"
#include "history/sqlite.h"
#include "history/statistics.h"
#include "history/store.h"
#include "support/files.h"
#include "support/history_rows.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::read_bytes;
using test::rows_of;
using test::write_bytes;

constexpr std::int64_t DAY = 24 * 60 * 60;

// Days since 1970 plus the clock time give Unix seconds, the unit in which rows store their time.
std::int64_t utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return (sys_days(year_month_day{year(y), month(m), day(d)}) + hours(hh) + minutes(mm) +
          seconds(ss))
      .time_since_epoch()
      .count();
}

// Central European time: UTC+1, and UTC+2 from 2025-03-30 01:00 UTC.
const std::int64_t SUMMER_STARTS = utc(2025, 3, 30, 1, 0, 0);

// Shifts the moment by its offset and splits the result as if it were UTC. The second before
// SUMMER_STARTS becomes 01:59:59 and SUMMER_STARTS itself 03:00:00. Only this one change is
// modelled: all earlier moments get UTC+1 and all later ones UTC+2, whatever the season.
std::tm central_european(std::time_t time) {
  const sys_seconds local{seconds(time + (time < SUMMER_STARTS ? 3600 : 7200))};
  const sys_days date = floor<days>(local);
  const year_month_day ymd{date};
  const hh_mm_ss clock{local - date};
  // The fields not set below, such as the weekday and the summer-time flag, stay zero.
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(clock.hours().count());
  tm.tm_min = static_cast<int>(clock.minutes().count());
  tm.tm_sec = static_cast<int>(clock.seconds().count());
  return tm;
}

// Each test gets its own folder. A test may change file or now between calls of open() to act out
// another run of the program. A History made here holds callbacks that point into the fixture, so
// it must not outlive it.
class HistoryTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Must follow dir, which its initializer uses.
  fs::path file = dir.path() / "history.sqlite3";
  std::vector<std::string> reports;
  double now = static_cast<double>(utc(2025, 3, 30, 12, 0, 0));
  // The history's tasks: those due at once are run by open(), the later ones by retry().
  std::vector<std::function<void()>> soon;
  std::vector<std::function<void()>> later;

  // Sorts the history's tasks by delay, zero into soon and the rest into later, and runs the soon
  // ones before returning. Tests can therefore check the state right after this call. A short
  // busy_timeout keeps tests with a locked file quick.
  std::unique_ptr<History> open(const char* vfs = nullptr,
                                std::chrono::milliseconds busy_timeout = HISTORY_BUSY_TIMEOUT) {
    auto history = std::make_unique<History>(HistoryOptions{
        file, now, central_european, [this](const std::string& line) { reports.push_back(line); },
        vfs, busy_timeout,
        [this](milliseconds delay, std::function<void()> task) {
          (delay.count() == 0 ? soon : later).push_back(std::move(task));
        }});
    run_soon();
    return history;
  }

  void run_soon() {
    while (!soon.empty()) {
      // The task is copied and removed before it runs, because it may add to the same vector,
      // which could move or free the element being called.
      const std::function<void()> task = soon.front();
      soon.erase(soon.begin());
      task();
    }
  }

  // One call is one round. The list is emptied before its tasks run, so a task that fails and
  // schedules another attempt puts it in the fresh list, where it waits for the next call.
  void retry() {
    const std::vector<std::function<void()>> due = std::exchange(later, {});
    for (const auto& task : due) {
      task();
    }
    run_soon();
  }

  // WAL mode is recorded in the file itself, so a separate connection sees what the history chose.
  std::string journal_mode() {
    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE);
    return sqlite::text_of(db.get(), "PRAGMA journal_mode");
  }
};

// The counts up to a date, the latest first.
std::vector<DayCount> day_counts(const History& history, std::string_view date = "9999-12-31") {
  // The default date sorts after any real one, since dates in this form compare correctly as text.
  std::vector<DayCount> counts;
  history.each_day_back_from(date, [&](const DayCount& count) {
    counts.push_back(count);
    return true;
  });
  return counts;
}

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
  ASSERT_TRUE(history->state() == HistoryState::open);
  std::uint64_t id = 0;
  for (const Case& c : cases) {
    // The added 0.75 must be cut off, not rounded: 22:59:59.75 UTC rounded up would move the first
    // row to the next local day.
    history->record_shown(++id, static_cast<double>(c.time) + 0.75, "eye", "Моргание",
                          "notification");
  }
  const std::vector<HistoryRow> rows = rows_of(*history);
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], (HistoryRow{cases[i].time, cases[i].local_date, "eye", "Моргание",
                                   "notification", "none"}))
        << i;
  }
  // The middle three cases share 2025-03-30, although their UTC times begin on the 29th.
  EXPECT_EQ(day_counts(*history), (std::vector<DayCount>{{"2025-03-31", "eye", 1, 0},
                                                         {"2025-03-30", "eye", 3, 0},
                                                         {"2025-03-29", "eye", 1, 0}}));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(journal_mode(), "wal");
}

// Only "expired" gives way to a later answer. Any other outcome is final: "done" survives a later
// "expired", and "closed" a later "done".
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
    // Answers come only after all seven were shown, so each has to find its row by id, not by
    // being the latest.
    for (std::uint64_t id = 0; id < cases.size(); ++id) {
      for (const Outcome outcome : cases[id].outcomes) {
        history->record_outcome(id, outcome);
      }
    }
    history->record_outcome(99, Outcome::done);  // never shown: nothing
  }
  // A toast of that run answered in the next one, the program started to take the answer.
  open()->record_outcome(1, Outcome::done);
  const std::vector<HistoryRow> rows = rows_of(*open());
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Case 1 was left "expired" by the first run and turned "done" by the second, which shows that
    // ids are kept in the file.
    EXPECT_EQ(rows[i].outcome, i == 1 ? "done" : cases[i].stored) << i;
  }
  // Seven shown and three done: case 1 through the second run, case 2 after expiring, and case 4
  // from the start.
  EXPECT_EQ(day_counts(*open()), (std::vector<DayCount>{{"2025-03-30", "water", 7, 3}}));
}

// A notification that no server showed, shown in the window after all, is the window's; its
// answer is kept beside it.
TEST_F(HistoryTest, AReminderShownElsewhereAfterAllNamesThatDisplay) {
  auto history = open();
  history->record_shown(1, now, "eye", "Моргание", "notification");
  history->record_shown(2, now, "eye", "Пальминг", "notification");
  // Changes the existing row instead of adding one, so two rows remain, and the id still finds it
  // for the answer that follows.
  history->record_shown_by(2, "window");
  history->record_outcome(2, Outcome::done);
  history->record_shown_by(99, "window");  // never shown: nothing
  const std::vector<HistoryRow> rows = rows_of(*history);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].shown_by, "notification");
  EXPECT_EQ(rows[1].shown_by, "window");
  EXPECT_EQ(rows[1].outcome, "done");
}

TEST_F(HistoryTest, AFileFromBeforeRowsNamedTheirReminderKeepsItsRowsAndTakesNewAnswers) {
  {
    // Builds the older table, which has no column for the reminder's id. The inner scope closes
    // this connection before the history opens the file.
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
  // Id 0 is the telling one: had old rows been given 0 as a default, this answer would land on
  // them.
  history->record_outcome(0, Outcome::done);  // the old row names no reminder
  const std::vector<HistoryRow> rows = rows_of(*history);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].item, "old");
  EXPECT_EQ(rows[0].outcome, "none");
  EXPECT_EQ(rows[1].outcome, "snoozed");
  EXPECT_TRUE(reports.empty()) << reports[0];
}

// Items named by how long before now they were shown, in days.
std::vector<std::string> items_of(const std::vector<HistoryRow>& rows) {
  std::vector<std::string> items;
  for (const HistoryRow& row : rows) {
    items.push_back(row.item);
  }
  return items;
}

TEST_F(HistoryTest, RowsOlderThanTheKeepingTimeGoAtStartAndAtTheFirstReminderOfEachDay) {
  const double keep = static_cast<double>(HISTORY_KEEP_SECONDS);
  {
    auto history = open();
    // This row is one second past the limit, but removal happens at the start and on a change of
    // day, so it stays until the next opening.
    history->record_shown(1, now - keep - 1, "eye", "older than kept", "console");
    history->record_shown(2, now - keep + 3600, "eye", "kept an hour more", "console");
    history->record_shown(3, now, "eye", "now", "console");
    EXPECT_EQ(rows_of(*history).size(), 3U) << "a reminder of the same day removes nothing";
  }
  auto history = open();
  EXPECT_EQ(items_of(rows_of(*history)), (std::vector<std::string>{"kept an hour more", "now"}));
  // Three hours on, the row with an hour left is past the limit too, yet it stays because the
  // local day is still the same.
  history->record_shown(4, now + 3 * 3600, "eye", "later that day", "console");
  EXPECT_EQ(rows_of(*history).size(), 3U);
  // The first reminder of the next day moves the limit a day on, which now takes the row that had
  // an hour left.
  history->record_shown(5, now + DAY, "eye", "the next day", "console");
  EXPECT_EQ(items_of(rows_of(*history)),
            (std::vector<std::string>{"now", "later that day", "the next day"}));
  EXPECT_TRUE(reports.empty()) << reports[0];
}

// One start with the clock a year and more ahead, then the right time again.
TEST_F(HistoryTest, AClockSetAheadTakesNoRowAndOneSetBehindTheRowsIsToldOnce) {
  {
    auto history = open();
    // Ids 0 to 299 cover one row a day, from 300 days back to yesterday.
    for (std::uint64_t day = 0; day < 300; ++day) {
      history->record_shown(day, now - static_cast<double>(300 - day) * DAY, "water", "Стакан",
                            "toast");
    }
  }
  const double right = now;
  now += 401.0 * DAY;
  // The history lives only for this statement, so the file is closed again before the clock is put
  // right.
  open()->record_shown(300, now, "water", "from the future", "toast");
  EXPECT_TRUE(reports.empty()) << reports[0];
  now = right;
  auto history = open();
  // The 300 daily rows and the one from the future: opening with the clock ahead removed none of
  // them.
  EXPECT_EQ(rows_of(*history).size(), 301U);
  // A new day would normally bring another removal. All rows stay here as well, and the warning is
  // not repeated: the newest row lies 401 days ahead, so the right time looks late.
  history->record_shown(301, now + DAY, "water", "Стакан", "toast");
  EXPECT_EQ(rows_of(*history).size(), 302U);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find("часы компьютера, похоже, отстают"), std::string::npos) << reports[0];
}

TEST_F(HistoryTest, OnceClosedItLetsGoOfTheFileAndIgnoresLateCalls) {
  auto history = open();
  history->record_shown(1, now, "eye", "kept", "toast");
  history->close();
  EXPECT_FALSE(history->state() == HistoryState::open);
  // Both late calls have to be ignored silently: they neither reopen the file nor add a report.
  history->record_shown(2, now, "eye", "late", "toast");
  history->record_outcome(1, Outcome::done);
  EXPECT_TRUE(rows_of(*history).empty());
  // Windows refuses to remove a file still open.
  for (const char* part : {"", "-wal", "-shm"}) {
    std::error_code unknown;
    // Removing a file that doesn't exist is no error here, so missing companions pass. Only a real
    // refusal sets the code.
    fs::remove(file.string() + part, unknown);
    EXPECT_FALSE(unknown) << part << ": " << unknown.message();
  }
  EXPECT_TRUE(reports.empty());
}

// A file whose second page (the table's) is overwritten: SQLite finds it damaged on reading.
std::string with_garbled_table(const fs::path& file) {
  {
    // The page size has to be set before the first table creates the file, as the offsets below
    // count on it. The scope closes the connection so that the bytes are complete when read.
    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite::exec(db.get(),
                 "PRAGMA page_size = 4096; CREATE TABLE reminders (time INTEGER NOT NULL, "
                 "local_date TEXT NOT NULL, category TEXT NOT NULL, item TEXT NOT NULL, "
                 "shown_by TEXT NOT NULL, outcome TEXT NOT NULL);"
                 "INSERT INTO reminders VALUES (1, 'a', 'b', 'c', 'd', 'e')");
  }
  std::string bytes = read_bytes(file);
  // Bytes 0 to 4095, with the header and the schema, stay intact. The file therefore still looks
  // like a database, and the damage shows only when the table's page is read.
  bytes.replace(4096, 4096, std::string(4096, '\xA5'));
  return bytes;
}

// Four damages one after another: the three latest are kept, the newest as .bak, each with its
// companions, and each is told once.
TEST_F(HistoryTest, TheThreeLatestDamagedFilesAreKeptWithTheirCompanionsAndANewOneStarted) {
  const std::vector<std::pair<const char*, std::string>> damages = {
      {"not a database", std::string(8192, 'w')},
      {"a garbled table", with_garbled_table(file)},
      {"not a database either", std::string(8192, 'y')},
      {"not a database at all", std::string(8192, 'z')},
  };
  for (std::size_t i = 0; i < damages.size(); ++i) {
    SCOPED_TRACE(damages[i].first);
    reports.clear();
    write_bytes(file, damages[i].second);
    // The round's number inside each companion later proves that it moved together with its own
    // database.
    write_bytes(file.string() + "-wal", "wal " + std::to_string(i));
    write_bytes(file.string() + "-shm", "shm " + std::to_string(i));
    auto history = open();
    ASSERT_EQ(history->state(), HistoryState::open);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_NE(reports[0].find("повреждён"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("history.sqlite3.bak"), std::string::npos) << reports[0];
    // The replacement must be usable at once, and using it must not add a second report.
    history->record_shown(1, now, "posture", "Спина", "balloon");
    EXPECT_EQ(rows_of(*history).size(), 1U);
    EXPECT_EQ(reports.size(), 1U);
    // The next damage comes to a file of its own.
    history.reset();
    // Clears away the fresh database and its companions after the history has let go of them. The
    // .bak files stay for the next round to shift.
    for (const char* part : {"", "-wal", "-shm"}) {
      fs::remove(file.string() + part);
    }
  }
  // Each round moves the older copies one place on. After round 2 the places hold damages 2, 1 and
  // 0. Round 3 puts its own in .bak, moves 2 and 1 along and drops 0.
  const std::vector<std::pair<const char*, std::size_t>> kept = {
      {".bak", 3}, {".bak.1", 2}, {".bak.2", 1}};
  for (const auto& [suffix, damage] : kept) {
    SCOPED_TRACE(suffix);
    EXPECT_EQ(read_bytes(file.string() + suffix), damages[damage].second);
    EXPECT_EQ(read_bytes(file.string() + suffix + "-wal"), "wal " + std::to_string(damage));
    // SQLite rebuilds the shared memory from the WAL on opening: only its place is kept.
    EXPECT_TRUE(fs::exists(file.string() + suffix + "-shm"));
  }
  EXPECT_FALSE(fs::exists(file.string() + ".bak.3"));
}

TEST_F(HistoryTest, AFileThatCannotBeOpenedLeavesTheRunWithoutHistoryAndSaysSoOnce) {
  // A folder at the file's path makes opening fail without any damage, so nothing may be moved to
  // .bak.
  fs::create_directory(file);
  auto history = open();
  EXPECT_FALSE(history->state() == HistoryState::open);
  history->record_shown(1, now, "eye", "x", "console");
  history->record_outcome(1, Outcome::done);
  EXPECT_TRUE(rows_of(*history).empty());
  EXPECT_TRUE(day_counts(*history).empty());
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find("напоминания идут без истории"), std::string::npos) << reports[0];
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
}

// Another program holds a write lock on the file past the wait at start, and lets go later.
TEST_F(HistoryTest, ABusyFileOpensOnceFreeAndTheRowsThatCameMeanwhileAreWritten) {
  {
    auto history = open();
    for (std::uint64_t id = 0; id < 300; ++id) {
      history->record_shown(id, now - 60.0 * static_cast<double>(id), "eye", "before", "toast");
    }
  }
  sqlite::Database holder = sqlite::open(file, SQLITE_OPEN_READWRITE);
  // In WAL mode an exclusive transaction alone still lets others read. The exclusive locking mode
  // keeps them out entirely, so the history can't even open the file.
  sqlite::exec(holder.get(), "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE");
  auto history = open(nullptr, milliseconds(50));
  EXPECT_EQ(history->state(), HistoryState::busy);
  // The reminder, its answer and its change of display all come while nothing can be written, and
  // all three must show in the row once the file is free.
  history->record_shown(300, now, "eye", "meanwhile", "toast");
  history->record_outcome(300, Outcome::done);
  history->record_shown_by(300, "window");
  // Reading reports the busy state, so a caller can tell it from an empty history.
  EXPECT_EQ(history->each_row([](const HistoryRow&) {}), HistoryState::busy);
  retry();  // still held
  EXPECT_EQ(history->state(), HistoryState::busy);
  ASSERT_EQ(later.size(), 1U) << "tried again later";
  // Closing the connection ends its transaction and releases the lock.
  holder.reset();
  retry();
  ASSERT_EQ(history->state(), HistoryState::open);
  const std::vector<HistoryRow> rows = rows_of(*history);
  // The 300 rows from before and the single waiting one, written once despite two retries.
  ASSERT_EQ(rows.size(), 301U);
  EXPECT_EQ(rows.back().item, "meanwhile");
  EXPECT_EQ(rows.back().outcome, "done");
  EXPECT_EQ(rows.back().shown_by, "window");
  ASSERT_EQ(reports.size(), 1U) << "said once";
  EXPECT_NE(reports[0].find("занят другой программой"), std::string::npos) << reports[0];
  EXPECT_FALSE(fs::exists(file.string() + ".bak")) << "a busy file taken for a damaged one";
}

TEST_F(HistoryTest, WhatWaitsForABusyFileIsBoundedAndWhatIsLostIsTold) {
  open()->record_shown(0, now, "eye", "before", "toast");
  const sqlite::Database holder = sqlite::open(file, SQLITE_OPEN_READWRITE);
  // The file is in WAL mode, so this takes the write lock, and with no waiting time the opening
  // below gives up at once.
  sqlite::exec(holder.get(), "BEGIN EXCLUSIVE");
  auto history = open(nullptr, milliseconds(0));
  // Three more than may wait, so exactly three are lost.
  for (std::uint64_t id = 1; id <= HISTORY_PENDING_LIMIT + 3; ++id) {
    history->record_shown(id, now, "eye", "meanwhile", "toast");
  }
  sqlite::exec(holder.get(), "COMMIT");
  retry();
  // The waiting ones up to the limit, and the row written before the lock.
  EXPECT_EQ(rows_of(*history).size(), HISTORY_PENDING_LIMIT + 1);
  // The first report is about the busy file. The second, with the number lost, comes once writing
  // works again.
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_NE(reports[1].find("не записано напоминаний: 3 "), std::string::npos) << reports[1];
}

// A write that fails for a reason other than damage loses that row alone, and says so once, not
// at every reminder.
TEST_F(HistoryTest, AWriteThatFailsIsToldOnceAndTheFileIsKept) {
  auto history = open();
  history->record_shown(1, now, "eye", "kept", "toast");
  const sqlite::Database other = sqlite::open(file, SQLITE_OPEN_READWRITE);
  // With its table renamed the file is still sound, but statements that name the table fail. Both
  // calls below meet this, and only one report may come of it.
  sqlite::exec(other.get(), "ALTER TABLE reminders RENAME TO elsewhere");
  history->record_shown(2, now, "eye", "lost", "toast");
  history->record_outcome(2, Outcome::done);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find("напоминание не записано"), std::string::npos) << reports[0];
  EXPECT_FALSE(fs::exists(file.string() + ".bak")) << "a failed write was taken for damage";
}

// SQLite's own layer for file systems without POSIX locks (a network folder) has no shared
// memory, so WAL cannot work there.
TEST_F(HistoryTest, WhereWalCannotWorkARollbackJournalDoes) {
  // This layer exists only in SQLite builds for Unix-like systems, so elsewhere the test is
  // skipped.
  if (!sqlite3_vfs_find("unix-dotfile")) {
    GTEST_SKIP() << "no SQLite file system layer without shared memory here";
  }
  for (const bool left_in_wal : {false, true}) {
    SCOPED_TRACE(testing::Message() << "left in WAL: " << left_in_wal);
    // Each pass has its own file. The second starts from one that an ordinary run left in WAL
    // mode, which has to be converted before this layer can use it.
    file = dir.path() / (left_in_wal ? "wal.sqlite3" : "new.sqlite3");
    reports.clear();
    if (left_in_wal) {
      open()->record_shown(1, now, "eye", "before", "toast");
      ASSERT_EQ(journal_mode(), "wal");
    }
    {
      auto history = open("unix-dotfile");
      ASSERT_TRUE(history->state() == HistoryState::open) << (reports.empty() ? "" : reports[0]);
      history->record_shown(2, now, "eye", "after", "toast");
      history->record_outcome(2, Outcome::done);
    }
    EXPECT_TRUE(reports.empty()) << reports[0];
    // "delete" is SQLite's name for its usual rollback journal.
    EXPECT_EQ(journal_mode(), "delete");
    // Read from the file by a separate helper, as the history is already closed.
    const std::vector<HistoryRow> rows = test::stored_rows(file);
    ASSERT_EQ(rows.size(), left_in_wal ? 2U : 1U);
    EXPECT_EQ(rows.back().outcome, "done");
  }
}

// The export as text, and how it ended.
std::pair<ExportEnd, std::string> exported(const fs::path& file) {
  // Collects the pieces in order. Returning true each time lets the export run to its end.
  std::string text;
  const ExportOutcome outcome = export_csv(file, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return {outcome.end, text};
}

TEST_F(HistoryTest, TheExportReadsWhileTheRunningCopyWrites) {
  const std::string header(CSV_HEADER);
  EXPECT_EQ(exported(file), std::pair(ExportEnd::done, header)) << "no file yet";
  EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";
  // SQLite takes an empty file for a valid database without tables, so this is no damage and gives
  // the header alone.
  write_bytes(file, "");
  EXPECT_EQ(exported(file), std::pair(ExportEnd::done, header)) << "a file without its table";
  // This history stays open through the exports below, so each one reads beside a live writer and
  // must already see the row recorded just before it.
  auto history = open();
  history->record_shown(1, now, "movement", "Приседания", "toast");
  std::string expected = header;
  append_csv_line(expected, rows_of(*history).at(0));
  EXPECT_EQ(exported(file), std::pair(ExportEnd::done, expected));
  history->record_shown(2, now + 60, "movement", "Приседания", "toast");
  append_csv_line(expected, rows_of(*history).at(1));
  EXPECT_EQ(exported(file), std::pair(ExportEnd::done, expected));
}

// The statements that touch a few rows use an index, also in a file made before the indexes.
TEST_F(HistoryTest, TheQueriesOfAFewRowsSearchAnIndex) {
  {
    // A table without indexes, as an older file has it. The opening below has to add them before
    // the plans are checked.
    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite::exec(db.get(),
                 "CREATE TABLE reminders (time INTEGER NOT NULL, local_date TEXT NOT NULL, "
                 "category TEXT NOT NULL, item TEXT NOT NULL, shown_by TEXT NOT NULL, "
                 "outcome TEXT NOT NULL)");
  }
  open()->record_shown(1, now, "eye", "Моргание", "toast");
  const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE);
  for (const char* statement : {store::UPDATE_OUTCOME, store::UPDATE_SHOWN_BY, store::PRUNE,
                                store::NEWEST_TIME, store::DAY_COUNTS_BACK_FROM}) {
    SCOPED_TRACE(statement);
    // SQLite only explains the statement here and does not run it. Column 3 of each row holds the
    // description of a step.
    sqlite::Statement plan(db.get(), std::string("EXPLAIN QUERY PLAN ") + statement);
    std::string steps;
    while (plan.step()) {
      steps += plan.text(3) + "\n";
    }
    // SEARCH means that an index or key narrows the rows, SCAN that all are read, and TEMP B-TREE
    // that they are sorted separately. The last two would cost more as the history grows.
    EXPECT_NE(steps.find("SEARCH reminders USING"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
  }
}

// The figures read as far back as they need: the week, and the run of days all done.
TEST_F(HistoryTest, TheFiguresAreTheWeekAndTheStreakUpToToday) {
  auto history = open();
  std::uint64_t id = 0;
  // Covers 2025-03-20 to 2025-03-31, two reminders a day. The last day is tomorrow, which neither
  // the week nor the streak may count.
  for (int back = 10; back >= -1; --back) {
    for (const char* category : {"eye", "water"}) {
      history->record_shown(++id, now - static_cast<double>(back) * DAY, category, "x", "toast");
      // Eight days back, 2025-03-22, stays unanswered and so ends the streak.
      if (back != 8) {
        history->record_outcome(id, Outcome::done);
      }
    }
  }
  const StatisticsFigures figures = read_figures(*history, "2025-03-30", {"eye", "water"});
  EXPECT_EQ(figures.state, HistoryState::open);
  EXPECT_FALSE(figures.empty);
  EXPECT_EQ(figures.streak, 8);  // 2025-03-23 to today, after the undone 2025-03-22
  // Seven days of two categories each. Within a day the categories come in reverse order, so
  // "water" is first and "eye" last.
  ASSERT_EQ(figures.week.size(), 14U);
  EXPECT_EQ(figures.week.front(), (DayCount{"2025-03-30", "water", 1, 1}));
  EXPECT_EQ(figures.week.back(), (DayCount{"2025-03-24", "eye", 1, 1}));
  // No row is as old as the date asked for, so the figures are empty although the file has rows.
  EXPECT_TRUE(read_figures(*open(), "2020-01-01", {"eye"}).empty);
}

}  // namespace
}  // namespace tessaloon

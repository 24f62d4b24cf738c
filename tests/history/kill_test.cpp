/*
 * Kills a child process again and again while it writes to one history file, and checks after each
 * kill that the database is sound and has lost nothing already confirmed. Rows carry consecutive
 * numbers as their items, so a gap, a repeat or a loss shows at once.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "history/history.h"
#include "history/sqlite.h"
#include "platform/local_time.h"
#include "support/files.h"
#include "support/history_rows.h"

namespace tessaloon {
namespace {

// Writes rows named first, first + 1, ... until killed.
[[noreturn]] void write_until_killed(const std::filesystem::path& file, std::size_t first) {
  History history({file,
                   1.7e9,
                   platform::to_local_tm,
                   {},
                   nullptr,
                   HISTORY_BUSY_TIMEOUT,
                   test::nothing_in_background});
  for (std::size_t n = first;; ++n) {
    history.record_shown(n, 1.7e9, "eye", std::to_string(n), "console");
    // Each row is also updated, so a kill may hit either kind of write.
    history.record_outcome(n, Outcome::expired);
  }
}

TEST(HistoryKill, AKillAtAnyMomentLosesAtMostTheRowBeingWritten) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "history.sqlite3";
  std::mt19937 random(20250330);
  std::uniform_int_distribution<int> moment_us(0, 40000);
  // Both the rows confirmed so far and the next number: after 12 rows, the child continues at 12.
  std::size_t rows = 0;
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write_until_killed(file, rows);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone before opening its file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended by itself would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));

    const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE);
    ASSERT_EQ(sqlite::text_of(db.get(), "PRAGMA integrity_check"), "ok") << "round " << round;
    const std::vector<HistoryRow> read = test::stored_rows(file);
    ASSERT_GE(read.size(), rows) << "round " << round << " lost rows written before";
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(read[i].item, std::to_string(i)) << "round " << round;
    }
    rows = read.size();
  }
  EXPECT_GT(rows, 30U) << "the kills came before any write";
}

}  // namespace
}  // namespace tessaloon

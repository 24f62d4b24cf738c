#pragma once

#include <filesystem>
#include <vector>

#include "history/history.h"
#include "platform/local_time.h"

namespace tessaloon::test {

// A history's background work left undone, so that a test may fork afterwards: a thread busy in
// SQLite at the fork would leave the child its locks.
inline void nothing_in_background(std::chrono::milliseconds, const std::function<void()>&) {}

// Every row the history holds, oldest first.
inline std::vector<HistoryRow> rows_of(const History& history) {
  std::vector<HistoryRow> rows;
  history.each_row([&](const HistoryRow& row) { rows.push_back(row); });
  return rows;
}

// Every row of a history file, as the next run of the program finds it.
inline std::vector<HistoryRow> stored_rows(const std::filesystem::path& file) {
  return rows_of(History(
      {file, 0, platform::to_local_tm, {}, nullptr, HISTORY_BUSY_TIMEOUT, nothing_in_background}));
}

}  // namespace tessaloon::test

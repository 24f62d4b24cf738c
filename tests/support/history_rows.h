#pragma once

#include <filesystem>
#include <vector>

#include "history/history.h"
#include "platform/local_time.h"

namespace tessaloon::test {

// Every row the history holds, oldest first.
inline std::vector<HistoryRow> rows_of(const History& history) {
  std::vector<HistoryRow> rows;
  history.each_row([&](const HistoryRow& row) { rows.push_back(row); });
  return rows;
}

// Every row of a history file, as the next run of the program finds it.
inline std::vector<HistoryRow> stored_rows(const std::filesystem::path& file) {
  return rows_of(History({file, 0, platform::to_local_tm, {}}));
}

}  // namespace tessaloon::test

#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "history/history.h"
#include "ui/window_kit.h"

namespace tessaloon {

// What the statistics window reads when it opens.
struct StatisticsSource {
  std::function<std::vector<DayCount>()> day_counts;
  std::function<std::vector<HistoryRow>()> rows;  // what "Сохранить в CSV…" saves
  // The catalog keys of the categories enabled now.
  std::function<std::vector<std::string>()> enabled_categories;
  std::function<std::string()> today;  // the local date, YYYY-MM-DD
  // The file to save to; none: the system's save dialog. An empty name: cancelled.
  std::function<QString(QWidget* parent)> choose_file;
};

// The statistics window as a top-level window of its own: today's reminders and those done
// by category, the last seven days as bars, and the run of days with everything done. It deletes
// itself when closed.
QWidget* create_statistics_window(const WindowIdentity& identity, StatisticsSource source);

}  // namespace tessaloon

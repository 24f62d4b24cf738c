#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "history/statistics.h"
#include "ui/window_kit.h"

class QFileDialog;

namespace tessaloon {

// What the statistics window reads.
struct StatisticsSource {
  // The figures for a local date and the categories enabled; called on a thread of its own.
  std::function<StatisticsFigures(const std::string& today, const std::vector<std::string>&)>
      figures;
  // Hands over every row, for "Сохранить в CSV…", and says how the history stood.
  std::function<HistoryState(const std::function<void(const HistoryRow&)>&)> each_row;
  // The catalog keys of the categories enabled now.
  std::function<std::vector<std::string>()> enabled_categories;
  std::function<std::string()> today;  // the local date, YYYY-MM-DD
  // The file to save to, starting from the name proposed; none: the save dialog of
  // new_csv_dialog. An empty name: cancelled.
  std::function<QString(QWidget* parent, const QString& proposed)> choose_file;
  // How long the window waits before reading again while another program holds the history.
  std::chrono::milliseconds retry_after{1000};
};

// The statistics window as a top-level window of its own: today's reminders and those done
// by category, the last seven days as bars, and the run of days with everything done, once they
// are read off the UI thread; while another program holds the history it says so and tries again.
// It deletes itself when closed.
QWidget* create_statistics_window(const WindowIdentity& identity, StatisticsSource source);

// The dialog "Сохранить в CSV…" asks in, at the file proposed, owned by parent: the desktop's own,
// or Qt's where the desktop has none, its columns as wide as what they show.
QFileDialog* new_csv_dialog(QWidget* parent, const QString& proposed);

}  // namespace tessaloon

// A year of use and more: the statistics window's first open, the export's time and its peak
// memory, with 0, 20,000 and 200,000 rows in the history. Prints the median of five runs of each.
// Usage: tessaloon_history_growth [path of the tessaloon program]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLabel>

#include "history/history.h"
#include "history/sqlite.h"
#include "history/statistics.h"
#include "platform/local_time.h"
#include "ui/statistics_window.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaloon;
using Clock = std::chrono::steady_clock;

constexpr int RUNS = 5;
constexpr std::int64_t NOW = 1743336000;  // 2025-03-30 12:00 UTC

// rows reminders over the 400 days before NOW, a third of them done, written by SQL in one go.
void fill(const fs::path& file, int rows) {
  // The program makes the file and its indexes; the rows come after, as a year of use brings.
  {
    History made({file, static_cast<double>(NOW), platform::to_local_tm, {}});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  const sqlite::Database db = sqlite::open(file, SQLITE_OPEN_READWRITE);
  sqlite::Statement insert(
      db.get(),
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 - 1) "
      "INSERT INTO reminders SELECT ?2 - (?1 - i) * (400 * 86400 / ?1), "
      "date(?2 - (?1 - i) * (400 * 86400 / ?1), 'unixepoch'), "
      "CASE i % 4 WHEN 0 THEN 'movement' WHEN 1 THEN 'eye' WHEN 2 THEN 'posture' ELSE 'water' END, "
      "'Приседания у стола', 'toast', CASE i % 3 WHEN 0 THEN 'done' ELSE 'expired' END, i FROM n");
  insert.bind(1, static_cast<std::int64_t>(rows)).bind(2, NOW);
  if (rows > 0) {
    insert.step();
  }
}

bool has_streak(const QWidget& window) {
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text().contains("Дней подряд") || label->text().contains("Пока нет данных")) {
      return true;
    }
  }
  return false;
}

// From the call that opens the window to its first painting with the figures in place.
double statistics_open_ms(const std::shared_ptr<History>& history) {
  StatisticsSource source;
  source.figures = [history](const std::string& today, const std::vector<std::string>& enabled) {
    return read_figures(*history, today, enabled);
  };
  source.each_row = [history](const std::function<void(const HistoryRow&)>& take) {
    return history->each_row(take);
  };
  source.enabled_categories = [] {
    return std::vector<std::string>{"movement", "eye", "posture", "water"};
  };
  source.today = [] { return local_date_of(NOW, platform::to_local_tm); };
  const auto start = Clock::now();
  QWidget* window = create_statistics_window({"Tessaloon", {}}, std::move(source));
  window->show();
  while (!has_streak(*window)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  window->grab();  // paints it
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  delete window;
  return ms;
}

struct ExportRun {
  double seconds = 0;
  long peak_kib = 0;
};

// The program's export of the folder's history to /dev/null, timed, with its peak RSS.
ExportRun export_run(const std::string& program, const fs::path& appdata) {
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("APPDATA", appdata.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    ::execl(program.c_str(), program.c_str(), "--export-history", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "the export failed with " << status << "\n";
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string program = argc > 1 ? argv[1] : "build/default/tessaloon";
  const fs::path scratch =
      fs::temp_directory_path() / ("tessaloon-growth-" + std::to_string(::getpid()));
  std::printf("%8s  %22s  %14s  %16s\n", "rows", "statistics open (ms)", "export (s)",
              "export peak RSS (MiB)");
  std::fflush(stdout);
  for (const int rows : {0, 20'000, 200'000}) {
    const fs::path appdata = scratch / std::to_string(rows);
    fs::create_directories(appdata / "Tessaloon");
    const fs::path file = appdata / "Tessaloon" / "history.sqlite3";
    fill(file, rows);
    std::vector<double> opens;
    std::vector<double> exports;
    std::vector<long> peaks;
    for (int run = 0; run < RUNS; ++run) {
      // A fresh start of the history each run; the window opens once it is in order.
      const auto history = std::make_shared<History>(
          HistoryOptions{file, static_cast<double>(NOW), platform::to_local_tm, {}});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      opens.push_back(statistics_open_ms(history));
      const ExportRun exported = export_run(program, appdata);
      exports.push_back(exported.seconds);
      peaks.push_back(exported.peak_kib);
    }
    std::printf("%8d  %22.1f  %14.3f  %16.1f\n", rows, median(opens), median(exports),
                static_cast<double>(median(peaks)) / 1024.0);
    std::fflush(stdout);
  }
  fs::remove_all(scratch);
  return 0;
}

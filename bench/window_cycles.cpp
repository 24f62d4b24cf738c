// Opens and closes each of the program's windows over and over on the display DISPLAY names, as
// the tray's items do, and prints the anonymous memory each kind of window left behind: from the
// end of its first cycle (the faces and styles a first window loads stay for the run) to the end
// of the last.
// Usage: tessaloon_window_cycles ICON_FILE [cycles, default 400]

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include "reminders/scheduler.h"
#include "settings/config.h"
#include "settings/plan.h"
#include "ui/library_window.h"
#include "ui/settings_window.h"
#include "ui/statistics_window.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaloon;

// "Anonymous" of /proc/self/smaps_rollup, in KiB.
long anonymous_kib() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Anonymous:", 0) == 0) {
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return -1;
}

// Shown until the display shows it, then closed as its close button does, and gone.
void cycle(const std::function<QWidget*()>& open) {
  QPointer<QWidget> window = open();
  window->show();
  while (window && !(window->windowHandle() && window->windowHandle()->isExposed())) {
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

StatisticsSource empty_statistics() {
  StatisticsSource source;
  source.figures = [](const std::string&, const std::vector<std::string>&) {
    return StatisticsFigures{HistoryState::open, {}, 0, true};
  };
  source.each_row = [](const std::function<void(const HistoryRow&)>&) {
    return HistoryState::open;
  };
  source.enabled_categories = [] { return std::vector<std::string>{"movement", "eye"}; };
  source.today = [] { return std::string("2025-03-30"); };
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ICON_FILE [cycles]\n", argv[0]);
    return 2;
  }
  const WindowIdentity identity{"Tessaloon", argv[1]};
  const int cycles = argc > 2 ? std::stoi(argv[2]) : 400;
  const fs::path scratch =
      fs::temp_directory_path() / ("tessaloon-windows-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), scratch / "config.json");
  // Never started: the window only reads its countdowns.
  Scheduler scheduler(plan_source(cfg), system_wall_clock, [](const Reminder&) {}, {}, {});
  const std::vector<std::pair<const char*, std::function<QWidget*()>>> kinds = {
      {"settings",
       [&] {
         return create_settings_window(
             identity, cfg, scheduler,
             {[] { return false; }, [](bool) { return std::nullopt; }, [](const Reminder&) {}});
       }},
      {"library", [&] { return create_library_window(identity); }},
      {"statistics", [&] { return create_statistics_window(identity, empty_statistics()); }},
  };
  for (const auto& [name, open] : kinds) {
    cycle(open);
    const long before = anonymous_kib();
    for (int done = 1; done < cycles; ++done) {
      cycle(open);
    }
    std::printf("%s %ld %ld\n", name, before, anonymous_kib());
    std::fflush(stdout);
  }
  fs::remove_all(scratch);
  return 0;
}

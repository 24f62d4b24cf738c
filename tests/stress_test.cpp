/*
 * Runs a scheduler, a tray menu entry and a file reader on three threads against one SharedConfig,
 * while the main thread changes and saves the record for three seconds. The record is guarded by
 * shared->mutex, but the reader opens the file without it, so it sees whatever a save leaves on
 * disk at that moment. Atomic counters collect the results, which are checked after all threads
 * have been joined.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "paths.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "ui/tray_menu.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CountingTray : public platform::TrayIcon {
 public:
  void run() override {}
  void update_menu() override { ++updates; }
  void update_status() override {}
  void stop() override {}
  std::atomic<int> updates{0};
};

// A file that cannot be opened gives an empty string, which the reader thread then counts as a
// torn read.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every thread that shares the record works at once, as fast as it can: the scheduler ticking on a
// clock that races ahead, the tray thread toggling pause, the UI thread saving and restarting the
// timers, and a reader that checks the settings file is a whole record at every moment.
TEST(StressTest, ThreadsSharingTheRecordNeverRaceDeadlockOrTearTheFile) {
  const fs::path appdata =
      fs::temp_directory_path() / ("tessaloon-stress-" + std::to_string(::getpid()));
  fs::remove_all(appdata);
  ::setenv("APPDATA", appdata.c_str(), 1);
  init_locations();

  auto shared = std::make_shared<SharedConfig>();
  shared->cfg = load_config();
  save_config(shared->cfg);

  std::atomic<double> now{0};
  std::atomic<int> delivered{0};
  Scheduler scheduler(
      [shared] {
        // The view carries the lock with it, so the mutex stays held for as long as the scheduler
        // keeps the view.
        return ConfigView{std::unique_lock(shared->mutex), shared->cfg};
      },
      [&now] { return now.load(); },
      [&delivered](const std::string&, const std::string&) { ++delivered; });

  auto menu = build_tray_menu(shared, std::make_shared<CommandQueue>());
  // The entry is picked by position, so a change in the menu's order breaks this; the assertion on
  // its kind catches some of those changes.
  auto& pause_entry = menu.at(2);
  ASSERT_EQ(pause_entry.kind, platform::TrayMenuEntry::Kind::checkable);
  CountingTray tray;

  std::atomic<bool> done{false};
  std::atomic<int> torn_reads{0};
  std::atomic<int> good_reads{0};
  std::thread ticker([&] {
    while (!done) {
      // The load and the store are separate steps, which is enough because this thread is the only
      // writer of now.
      now = now + 61.0;
      scheduler.tick();
    }
  });
  std::thread tray_thread([&] {
    while (!done) {
      pause_entry.action(tray);
      pause_entry.checked();
    }
  });
  std::thread reader([&] {
    while (!done) {
      const std::string text = read_file(CONFIG_PATH());
      const Config parsed = Config::parse(text, nullptr, false);
      // Parsing with exceptions off marks broken or empty text as discarded. The member count also
      // catches text that is valid JSON but not the whole four-member record.
      if (parsed.is_discarded() || !parsed.is_object() || parsed.size() != 4) {
        ++torn_reads;
      } else {
        ++good_reads;
      }
    }
  });

  const auto until = std::chrono::steady_clock::now() + 3s;
  int ui_saves = 0;
  while (std::chrono::steady_clock::now() < until) {
    {
      // Change and save share one lock, so no other holder of the mutex can alter the record
      // between them.
      std::lock_guard lock(shared->mutex);
      // Keeps the value within 1 to 240: save 239 writes 240 and save 240 starts again at 1.
      shared->cfg["intervals_min"]["eye"] = 1 + ui_saves % 240;
      save_config(shared->cfg);
    }
    // Called after the lock is released, because the scheduler's config source takes the same
    // mutex.
    scheduler.reset_all();
    ++ui_saves;
  }
  // Must precede the joins, as the three loops end only on this flag.
  done = true;
  ticker.join();
  tray_thread.join();
  reader.join();

  EXPECT_EQ(torn_reads.load(), 0);
  EXPECT_GT(good_reads.load(), 0);
  EXPECT_GT(tray.updates.load(), 0) << "every successful pause save rebuilds the menu";
  EXPECT_GT(delivered.load(), 0);
  EXPECT_EQ(load_config(), shared->cfg) << "the last save holds the record as it is now";
  fs::remove_all(appdata);
}

}  // namespace
}  // namespace tessaloon

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "reminders/scheduler.h"
#include "settings/config.h"
#include "support/files.h"
#include "ui/tray_menu.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;

// Rounds of each thread: enough for every pair of them to overlap many times.
constexpr int TICKS = 5000;
constexpr int PAUSE_TOGGLES = 200;  // even, so reminders end unpaused
constexpr int FILE_READS = 500;
constexpr int UI_SAVES = 200;

class CountingTray : public platform::TrayIcon {
 public:
  void run() override {}
  void update_menu() override { ++updates; }
  void update_status() override {}
  void stop() override {}
  std::atomic<int> updates{0};
};

// Every thread that shares the record works at once, as fast as it can: the scheduler ticking on a
// clock that races ahead, the tray thread toggling pause, the UI thread saving and restarting the
// timers, and a reader that checks the settings file is a whole record at every moment.
TEST(StressTest, ThreadsSharingTheRecordNeverRaceDeadlockOrTearTheFile) {
  const fs::path dir =
      fs::temp_directory_path() / ("tessaloon-stress-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "config.json";

  const Config initial = load_config(file);
  save_config(initial, file);
  auto shared = std::make_shared<SharedConfig>(initial, file);

  std::atomic<double> now{0};
  std::atomic<int> delivered{0};
  Scheduler scheduler(
      plan_source(shared), [&now] { return now.load(); },
      [&delivered](const Reminder&) { ++delivered; });

  auto menu = build_tray_menu(
      shared, std::make_shared<CommandQueue>(),
      std::make_shared<Scheduler>(plan_source(shared), system_wall_clock, [](const Reminder&) {}),
      [](const Reminder&) {}, "Tessaloon");
  auto& pause_entry = menu.at(3);
  ASSERT_EQ(pause_entry.kind, platform::TrayMenuEntry::Kind::checkable);
  CountingTray tray;

  std::atomic<int> torn_reads{0};
  std::atomic<int> good_reads{0};
  std::atomic<bool> others_done{false};
  // Ticks for as long as the others work, since saves no longer hold it back, and a while after
  // them, unpaused, so that reminders come due.
  std::thread ticker([&] {
    int after = 0;
    for (int round = 0; round < TICKS || after < 100; ++round) {
      after += others_done ? 1 : 0;
      now = now + 61.0;
      scheduler.tick();
    }
  });
  std::thread tray_thread([&] {
    for (int round = 0; round < PAUSE_TOGGLES; ++round) {
      pause_entry.action(tray);
      pause_entry.checked();
    }
  });
  std::thread reader([&] {
    for (int round = 0; round < FILE_READS; ++round) {
      const std::string text = test::read_bytes(file);
      const Config parsed = Config::parse(text, nullptr, false);
      if (parsed.is_discarded() || !parsed.is_object() || parsed.size() != 4) {
        ++torn_reads;
      } else {
        ++good_reads;
      }
    }
  });

  for (int ui_saves = 0; ui_saves < UI_SAVES; ++ui_saves) {
    shared->update([&](Config& record) { record["intervals_min"]["eye"] = 1 + ui_saves % 240; });
    scheduler.reset_all();
  }
  tray_thread.join();
  reader.join();
  others_done = true;
  ticker.join();

  EXPECT_EQ(torn_reads.load(), 0);
  EXPECT_GT(good_reads.load(), 0);
  EXPECT_GT(tray.updates.load(), 0) << "every successful pause save rebuilds the menu";
  EXPECT_GT(delivered.load(), 0);
  EXPECT_EQ(load_config(file), shared->read().cfg) << "the last save holds the record as it is now";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessaloon

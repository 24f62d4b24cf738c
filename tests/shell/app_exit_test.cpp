#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app.h"
#include "support/eventually.h"
#include "support/fake_tray.h"
#include "support/temp_settings.h"

namespace tessaloon {
namespace {

// The tray outlives the exit here, as a tray thread left to end with the process does: its menu
// still holds the scheduler, which must have stopped. Each pass tells the tray its status.
TEST(AppExit, StopsTheScheduler) {
  const test::TempSettings settings;
  test::FakeTray* tray = nullptr;
  App app(settings.locations(), [&tray](platform::TrayIconSpec definition) {
    auto made = std::make_shared<test::FakeTray>(std::move(definition));
    tray = made.get();
    return made;
  });
  ASSERT_TRUE(test::eventually([&] { return tray->status_updates == 1; })) << "the first pass";
  tray->click("Пауза на 30 минут");
  ASSERT_TRUE(test::eventually([&] { return tray->status_updates == 2; })) << "a change wakes it";

  tray->click("Выход");
  app.serve_pending();
  ASSERT_TRUE(app.shut_down());
  tray->click("Возобновить");
  // Nothing to wait for once the thread has ended; the woken one of a running scheduler passes
  // within milliseconds.
  EXPECT_FALSE(test::eventually([&] { return tray->status_updates > 2; }, std::chrono::seconds(1)))
      << "the scheduler still runs after exit";
}

// A tray whose thread takes a moment to end once its loop has returned: it marks the thread's
// very end, after everything the App runs on it.
class SlowToEndTray : public test::FakeTray {
 public:
  using FakeTray::FakeTray;
  void run() override {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _stopping; });
    thread_local const ThreadEnd end{thread_ended};
  }
  void stop() override {
    std::lock_guard lock(_mutex);
    _stopping = true;
    _changed.notify_all();
  }

  const std::shared_ptr<std::atomic<bool>> thread_ended = std::make_shared<std::atomic<bool>>();

 private:
  // Destroyed as its thread exits, well within the exit's grace.
  struct ThreadEnd {
    std::shared_ptr<std::atomic<bool>> ended;
    ~ThreadEnd() {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      *ended = true;
    }
  };

  std::mutex _mutex;
  std::condition_variable _changed;
  bool _stopping = false;
};

TEST(AppExit, JoinsTheTrayThreadWhoseLoopEndsWithinTheGrace) {
  const test::TempSettings settings;
  std::shared_ptr<SlowToEndTray> tray;
  App app(settings.locations(), [&tray](platform::TrayIconSpec definition) {
    tray = std::make_shared<SlowToEndTray>(std::move(definition));
    return tray;
  });
  tray->click("Выход");
  app.serve_pending();
  ASSERT_TRUE(app.shut_down());
  EXPECT_TRUE(*tray->thread_ended) << "exit returned while the tray's thread still ran";
}

}  // namespace
}  // namespace tessaloon

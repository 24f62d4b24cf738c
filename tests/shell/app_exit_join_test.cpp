#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app.h"
#include "support/fake_tray.h"
#include "support/temp_settings.h"

namespace tessaloon {
namespace {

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

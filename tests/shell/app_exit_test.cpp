#include <gtest/gtest.h>

#include <chrono>
#include <memory>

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

}  // namespace
}  // namespace tessaloon

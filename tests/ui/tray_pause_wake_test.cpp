#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "settings/plan.h"
#include "support/eventually.h"
#include "support/fake_tray.h"
#include "support/temp_settings.h"
#include "ui/tray_menu.h"

namespace tessaloon {
namespace {

// Without a wake the scheduler's wait runs on to its minute's cap, well past eventually's limit:
// a pass that does not come means the item left the scheduler asleep on the old state.
TEST(TrayPauseItem, WakesTheWaitingSchedulerEachWay) {
  const test::TempSettings settings;
  const auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), settings.config_file());
  const auto passes = std::make_shared<std::atomic<int>>(0);
  const auto scheduler = std::make_shared<Scheduler>(
      [passes, plans = plan_source(cfg)] {
        ++*passes;
        return plans();
      },
      system_wall_clock, [](const Reminder&) {});
  test::FakeTray tray(
      {"id",
       {},
       "Tessaloon",
       build_tray_menu(
           cfg, std::make_shared<CommandQueue>(), scheduler, [](const Reminder&) {}, "Tessaloon")});
  scheduler->start();
  ASSERT_TRUE(test::eventually([&] { return *passes == 1; }));
  for (const int pass : {2, 3}) {
    tray.click("На паузе");
    EXPECT_TRUE(test::eventually([&] { return *passes == pass; })) << "pass " << pass;
  }
  scheduler->stop();
}

}  // namespace
}  // namespace tessaloon

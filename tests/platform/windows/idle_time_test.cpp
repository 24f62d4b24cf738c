/*
 * Tests the idle arithmetic on fixed tick values, then asks the real session for its idle time and
 * its display state.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/idle_time.h"
#include "platform/windows/idle_time.h"

namespace tessaloon::platform {
namespace {

TEST(WinIdleTime, TickDifferenceHoldsAcrossTheCountersWrap) {
  struct Case {
    DWORD last_input;
    DWORD now;
    DWORD idle;
  };
  // Unsigned 32-bit subtraction wraps with the counter: 0x100 minus 0xFFFFFF00 is 0x200, or 512
  // ms, where a signed or wider difference would come out negative.
  const Case cases[] = {
      {1000, 4000, 3000},
      {0xFFFFFF00u, 0x00000100u, 0x200},  // the counter wrapped since the last input
      {0xFFFFFFFFu, 0, 1},
      {5, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(idle_milliseconds(c.last_input, c.now), c.idle) << c.last_input << " " << c.now;
}

TEST(WinIdleTime, TheSessionAnswersWithTheTimeSinceItsLastInput) {
  std::optional<double> idle = make_idle_time()();
  ASSERT_TRUE(idle) << "GetLastInputInfo answers on every Windows desktop";
  EXPECT_GE(*idle, 0);
  EXPECT_LT(*idle, 24 * 3600.0) << "a wrong subtraction gives some 49 days";
}

TEST(WinIdleTime, OnlyTheDisplayFlagKeepsTheDisplayOn) {
  EXPECT_TRUE(keeps_display_on(ES_DISPLAY_REQUIRED));
  EXPECT_TRUE(keeps_display_on(ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED | ES_CONTINUOUS));
  // Keeping the system running is not enough, since the display may still turn off.
  EXPECT_FALSE(keeps_display_on(ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED));
  EXPECT_FALSE(keeps_display_on(0x4));  // ES_USER_PRESENT, which Wine always answers
}

TEST(WinIdleTime, TheExecutionStateIsAskedAndDoesNotThrow) {
  // Only the absence of an exception is checked, because the answer depends on what else is
  // running.
  EXPECT_NO_THROW(make_display_kept_awake()());
}

}  // namespace
}  // namespace tessaloon::platform

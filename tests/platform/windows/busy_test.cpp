/*
 * Checks the mapping from the Windows notification state to the busy flags, first through a table
 * and then against the live session.
 */
#include <gtest/gtest.h>

#include "platform/busy.h"
#include "platform/windows/busy.h"

namespace tessaloon::platform {
namespace {

TEST(WinBusy, NotificationStatesMapToBusyAwayOrFree) {
  struct Case {
    QUERY_USER_NOTIFICATION_STATE state;
    bool full_screen, presentation, away;
  };
  // At most one flag is set per state. Quiet time and a running app count as free here, just like
  // a desktop that accepts notifications.
  const Case cases[] = {
      {QUNS_BUSY, true, false, false},
      {QUNS_RUNNING_D3D_FULL_SCREEN, true, false, false},
      {QUNS_PRESENTATION_MODE, false, true, false},
      {QUNS_NOT_PRESENT, false, false, true},
      {QUNS_QUIET_TIME, false, false, false},
      {QUNS_APP, false, false, false},
      {QUNS_ACCEPTS_NOTIFICATIONS, false, false, false},
  };
  for (const Case& c : cases) {
    const BusyState busy = from_notification_state(c.state);
    EXPECT_EQ(busy.full_screen, c.full_screen) << c.state;
    EXPECT_EQ(busy.presentation, c.presentation) << c.state;
    EXPECT_EQ(busy.away, c.away) << c.state;
    // Do-not-disturb never comes from this state, so the mapping must leave it false in every
    // case.
    EXPECT_FALSE(busy.do_not_disturb) << c.state;
  }
}

TEST(WinBusy, TheSessionIsAskedAndAFreeDesktopIsNotBusy) {
  // The first call makes the source and the second one asks it.
  const BusyState busy = make_busy_source()();
  EXPECT_FALSE(busy.full_screen || busy.presentation || busy.away || busy.do_not_disturb)
      << "the test's desktop accepts notifications and has no Focus Assist";
  focus_assist_on();  // absent under Wine; asked without harm where it is there
}

}  // namespace
}  // namespace tessaloon::platform

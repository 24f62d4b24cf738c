#include <gtest/gtest.h>

#include "platform/busy.h"
#include "platform/windows/busy.h"

namespace tessaloon::platform {
namespace {

TEST(WinBusy, NotificationStatesMapToBusyAwayOrFree) {
  const std::pair<QUERY_USER_NOTIFICATION_STATE, ShellState> cases[] = {
      {QUNS_BUSY, ShellState::full_screen},
      {QUNS_RUNNING_D3D_FULL_SCREEN, ShellState::full_screen},
      {QUNS_PRESENTATION_MODE, ShellState::presentation},
      {QUNS_NOT_PRESENT, ShellState::nobody_there},
      {QUNS_QUIET_TIME, ShellState::free},
      {QUNS_APP, ShellState::free},
      {QUNS_ACCEPTS_NOTIFICATIONS, ShellState::free},
  };
  for (const auto& [state, expected] : cases)
    EXPECT_EQ(shell_state_of(state), expected) << state;
}

TEST(WinBusy, TheSessionIsAskedAndAFreeDesktopIsNotBusy) {
  EXPECT_EQ(make_busy_source()(), std::nullopt)
      << "the test's desktop accepts notifications and has no Focus Assist";
  focus_assist_on();  // absent under Wine; asked without harm where it is there
}

}  // namespace
}  // namespace tessaloon::platform

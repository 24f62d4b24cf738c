#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/display.h"
#include "support/files.h"
#include "support/listening_socket.h"
#include "support/scoped_environment.h"

namespace tessaloon {
namespace {

using test::ListeningSocket;
using test::TempDir;

const std::vector<std::string> SESSION_VARIABLES = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                                    "XDG_RUNTIME_DIR"};

TEST(GraphicalSession, AnXServerThatNeverAnswersIsNoDisplayOnceTheDeadlinePasses) {
  // Where libxcb looks first for display 4713.
  const auto silent = ListeningSocket::abstract("/tmp/.X11-unix/X4713");
  test::ScopedEnvironment environment(SESSION_VARIABLES, {{"DISPLAY", ":4713"}});
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a process of its own, which ends at once, as the program does, with the probe that the
  // silent server holds left behind; the alarm ends a start held past its deadline.
  EXPECT_EXIT(
      {
        ::alarm(3);
        std::_Exit(platform::graphical_session_available(std::chrono::milliseconds(200)) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(GraphicalSession, AvailableOnlyWhenQtIsToldAPlatformOrADisplayAnswers) {
  TempDir runtime;
  ListeningSocket compositor(runtime / "wayland-7");
  const std::string socket_path = (runtime / "wayland-7").string();
  const std::string runtime_dir = runtime.path().string();
  // No X server listens on display 4711: its socket would lie in /tmp/.X11-unix.
  ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4711"));

  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool available;
  };
  // Empty variables count as unset, and one working display is enough: the last case has a dead X
  // display yet is available through Wayland.
  const Case cases[] = {
      {"nothing set", {}, false},
      {"everything empty",
       {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
       false},
      {"a platform chosen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {"an X display nobody serves", {{"DISPLAY", ":4711"}}, false},
      {"a Wayland socket under XDG_RUNTIME_DIR",
       {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtime_dir}},
       true},
      {"a Wayland socket by absolute path", {{"WAYLAND_DISPLAY", socket_path}}, true},
      {"a Wayland name without XDG_RUNTIME_DIR", {{"WAYLAND_DISPLAY", "wayland-7"}}, false},
      {"a Wayland socket nobody serves",
       {{"WAYLAND_DISPLAY", "wayland-8"}, {"XDG_RUNTIME_DIR", runtime_dir}},
       false},
      {"a dead X display beside a live Wayland socket",
       {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", socket_path}},
       true},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so variables set for one case do not leak into the next.
    test::ScopedEnvironment environment(SESSION_VARIABLES, c.environment);
    EXPECT_EQ(platform::graphical_session_available(), c.available) << c.what;
  }
}

}  // namespace
}  // namespace tessaloon

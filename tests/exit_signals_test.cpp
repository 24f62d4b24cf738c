#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/exit_signals.h"

namespace tessaloon::platform {
namespace {

// In a child: the first signal is served as a request, the second ends the process at once.
TEST(ExitSignals, FirstIsARequestSecondEndsAtOnce) {
  for (const int first : {SIGINT, SIGTERM, SIGHUP}) {
    int requests[2];
    ASSERT_EQ(::pipe(requests), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(20);
      start_exit_watcher();
      watch_exit_requests([&] { (void)::write(requests[1], "r", 1); });
      (void)::write(requests[1], "s", 1);
      while (true) {
        ::pause();
      }
    }
    ::close(requests[1]);
    char started = 0;
    ASSERT_EQ(::read(requests[0], &started, 1), 1);
    ::kill(child, first);
    char request = 0;
    EXPECT_EQ(::read(requests[0], &request, 1), 1) << "signal " << first;
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(requests[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << "signal " << first;
  }
}

}  // namespace
}  // namespace tessaloon::platform

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/exit_signals.h"

namespace tessaloon::platform {
namespace {

// Before anything says what an exit request does, one still ends the process, even while its main
// thread is blocked (as a later copy waiting on a first one that does not answer was).
TEST(ExitWatcher, ARequestBeforeAnyHandlerEndsABlockedProcess) {
  for (const int sent : {SIGINT, SIGTERM, SIGHUP}) {
    int started[2], never_written[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(never_written), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(5);
      start_exit_watcher();
      (void)::write(started[1], "s", 1);
      char never = 0;
      (void)::read(never_written[0], &never, 1);
      ::_exit(0);
    }
    ::close(started[1]);
    char ready = 0;
    ASSERT_EQ(::read(started[0], &ready, 1), 1);
    ::kill(child, sent);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int descriptor : {started[0], never_written[0], never_written[1]}) {
      ::close(descriptor);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sent)
        << "signal " << sent << ": status " << status;
  }
}

}  // namespace
}  // namespace tessaloon::platform

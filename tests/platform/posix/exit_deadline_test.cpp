/*
 * Forks a child that ignores its exit request and checks how the watcher ends it. The parent
 * learns over one pipe that the child is ready and was asked to exit, and reads the child's stderr
 * from another.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/exit_signals.h"

namespace tessaloon::platform {
namespace {

// Reads until end of file, which comes only when all write ends are closed, the caller's own
// included.
std::string read_all(int descriptor) {
  std::string text;
  char buffer[256];
  ssize_t count = 0;
  while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// In a child whose main thread never gets to the shutdown: one request, and the watcher ends the
// process by itself at the deadline, saying so.
TEST(ExitDeadline, WatcherEndsAShutdownThatDoesNotFinish) {
  int requests[2];
  int errors[2];
  ASSERT_EQ(::pipe(requests), 0);
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    ::dup2(errors[1], STDERR_FILENO);
    hold_exit_signals();
    watch_exit_requests([&] { (void)::write(requests[1], "r", 1); }, as_written,
                        std::chrono::milliseconds(50));
    (void)::write(requests[1], "s", 1);
    while (true) {
      ::pause();
    }
  }
  ::close(requests[1]);
  ::close(errors[1]);
  char started = 0;
  // Waits for the "s" sent after the watcher is set up, so SIGINT cannot arrive too early.
  ASSERT_EQ(::read(requests[0], &started, 1), 1);
  ::kill(child, SIGINT);
  char request = 0;
  EXPECT_EQ(::read(requests[0], &request, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A normal exit with 128 + 2 = 130; death by the alarm would fail WIFEXITED.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
  EXPECT_EQ(read_all(errors[0]),
            "Tessaloon: завершение не уложилось в отведённое время, программа закрыта сразу\n");
  ::close(requests[0]);
  ::close(errors[0]);
}

}  // namespace
}  // namespace tessaloon::platform

/*
 * Runs an Xvfb for one test and points DISPLAY at it. The constructor forks the server and blocks
 * on a pipe until a display number arrives, so clients can connect once it returns.
 */
#include "support/x_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tessaloon::test {

PrivateX::PrivateX() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  _server = fork();
  if (_server < 0)
    throw std::system_error(errno, std::generic_category(), "fork");
  if (_server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(pipe_fds[0]);
    // The pipe end keeps its number across fork and exec, so the server can be told it as text.
    const std::string fd = std::to_string(pipe_fds[1]);
    // -noreset: without it the server starts afresh, idle time too, whenever its last client goes.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
           "320x240x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without this close, a server that fails to start would leave the read below waiting forever.
  close(pipe_fds[1]);
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  char c = 0;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(pipe_fds[0]);
  if (number.empty())
    throw std::runtime_error("Xvfb gave no display number");
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

PrivateX::~PrivateX() {
  // The server is stopped and reaped before DISPLAY is cleared.
  kill(_server, SIGTERM);
  waitpid(_server, nullptr, 0);
  unsetenv("DISPLAY");
}

void PrivateX::run(const std::string& command) const {
  // The shell inherits DISPLAY from this process; any non-zero status counts as failure.
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

}  // namespace tessaloon::test

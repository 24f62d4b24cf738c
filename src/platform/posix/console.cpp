/*
 * Fills the gaps among descriptors 0 to 2, remembers which were missing, and writes text out in
 * full to standard output or error. The filling has to come before the program opens other files,
 * which would otherwise land on those numbers and receive console text.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/console.h"

namespace tessaloon::platform {

namespace {

// Set once, on the main thread, before any other thread starts.
std::array<bool, 3> closed_at_start{};

}  // namespace

void open_missing_standard_descriptors() noexcept {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    closed_at_start[static_cast<std::size_t>(descriptor)] = true;
    // open returns the lowest free number, normally the missing one itself; dup2 covers the other
    // case.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

bool standard_stream_was_closed(ConsoleStream stream) noexcept {
  return closed_at_start[stream == ConsoleStream::out ? STDOUT_FILENO : STDERR_FILENO];
}

bool write_to_stream(ConsoleStream stream, std::string_view text) noexcept {
  const int descriptor = stream == ConsoleStream::out ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written >= 0) {
      // A write may take only part of the text, so the loop goes on with the rest.
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Whoever shares the descriptor made it non-blocking: wait as a blocking write would.
      pollfd ready{descriptor, POLLOUT, 0};
      ::poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      // EINTR is retried; another error gives up, possibly after part of the text went out.
      return false;
    }
  }
  return true;
}

}  // namespace tessaloon::platform

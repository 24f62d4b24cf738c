/*
 * Fills gaps among descriptors 0 to 2 and writes console text with plain system calls, unbuffered.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace tessaloon::platform {

void open_missing_standard_descriptors() noexcept {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // open returns the lowest free number, and lower gaps are filled first, so this is normally
    // the wanted descriptor already.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

bool write_to_stream(ConsoleStream stream, std::string_view text) noexcept {
  const int descriptor = stream == ConsoleStream::out ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written >= 0) {
      // A write of 3 bytes out of 10 leaves 7 for the next round; an interrupted one removes
      // nothing and is repeated.
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Whoever shares the descriptor made it non-blocking: wait as a blocking write would.
      pollfd ready{descriptor, POLLOUT, 0};
      ::poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace tessaloon::platform

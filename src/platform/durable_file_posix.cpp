/*
 * Writes a whole text to a file, emptying one already there, and returns normally only once write,
 * fsync and close have all succeeded; the first failure becomes a std::system_error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/durable_file.h"

namespace tessaloon::platform {

namespace {

// The errno of the first failing write, or 0 once every byte is written.
int write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno != EINTR) {
      return errno;
    }
    // An interrupted write removes nothing and is repeated; 4096 bytes written of 10000 leave 5904
    // for the next pass.
    text.remove_prefix(written < 0 ? 0 : static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

void write_file_to_disk(const std::filesystem::path& file, std::string_view text) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    throw std::system_error(errno, std::generic_category());
  }
  int error = write_all(descriptor, text);
  if (error == 0 && ::fsync(descriptor) != 0) {
    error = errno;
  }
  // Closes after a failure too, but keeps the earlier error as the reason.
  if (::close(descriptor) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    throw std::system_error(error, std::generic_category());
  }
}

}  // namespace tessaloon::platform

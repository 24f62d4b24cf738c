#include "platform/console.h"

#include <mutex>

namespace tessaloon::platform {

namespace {

// Never destroyed: background threads may still write while the process ends.
std::mutex& console_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

void write_lines(std::ostream& out, std::string_view text) noexcept {
  std::lock_guard lock(console_mutex());
  try {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
  } catch (...) {
    // A stream set to throw on failure: the text is lost, as on any refusing stream.
  }
  out.clear();
}

}  // namespace tessaloon::platform

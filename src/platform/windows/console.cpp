#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/console.h"

namespace tessaloon::platform {

// A Windows program without a console has no standard descriptors to take over.
void open_missing_standard_descriptors() noexcept {}

// A stream that is missing refuses every write instead.
bool standard_stream_was_closed(ConsoleStream) noexcept {
  return false;
}

bool write_to_stream(ConsoleStream stream, std::string_view text) noexcept {
  const int descriptor = _fileno(stream == ConsoleStream::out ? stdout : stderr);
  if (descriptor < 0) {
    return false;
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    return false;
  }
  while (!text.empty()) {
    // At most 1 MiB a call, which fits a DWORD: 2.5 MiB takes three rounds, more when a write is
    // partial.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 20));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr)) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace tessaloon::platform

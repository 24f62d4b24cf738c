#include <windows.h>

#include "platform/message_box.h"
#include "platform/windows/strings.h"

namespace tessaloon::platform {

// The system's box needs no window of the program's: it also shows before the toolkit starts.
void show_error_box(std::string_view title, std::string_view text) noexcept {
  try {
    MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  } catch (...) {
    // Out of memory for the box's text: the line on standard error is all there is.
  }
}

}  // namespace tessaloon::platform

#include "platform/windows/idle_time.h"

#include "platform/idle_time.h"

namespace tessaloon::platform {

DWORD idle_milliseconds(DWORD last_input_tick, DWORD now_tick) {
  return now_tick - last_input_tick;  // unsigned: wraps with the counter
}

IdleTime make_idle_time() {
  return []() -> std::optional<double> {
    LASTINPUTINFO input{};
    input.cbSize = sizeof input;
    if (!GetLastInputInfo(&input))
      return std::nullopt;
    return static_cast<double>(idle_milliseconds(input.dwTime, GetTickCount())) / 1000.0;
  };
}

}  // namespace tessaloon::platform

#include "platform/windows/idle_time.h"

#include "platform/idle_time.h"

// powrprof exports it, but not every mingw-w64 declares it.
extern "C" LONG WINAPI CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input,
                                              ULONG input_size, PVOID output, ULONG output_size);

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

namespace tessaloon::platform {

bool keeps_display_on(ULONG execution_state) {
  return (execution_state & ES_DISPLAY_REQUIRED) != 0;
}

// Wine answers 0x4 (ES_USER_PRESENT) whatever runs: there the display never counts as kept on.
DisplayKeptAwake make_display_kept_awake() {
  return [] {
    ULONG state = 0;
    const LONG status =
        CallNtPowerInformation(SystemExecutionState, nullptr, 0, &state, sizeof state);
    return status == 0 && keeps_display_on(state);
  };
}

}  // namespace tessaloon::platform

#pragma once

#include <windows.h>

namespace tessaloon::platform {

// Milliseconds from the last input to now, both as 32-bit tick counts: right also across the wrap
// that comes every 49.7 days of uptime.
DWORD idle_milliseconds(DWORD last_input_tick, DWORD now_tick);

// Whether an execution state, as CallNtPowerInformation(SystemExecutionState) gives it, keeps the
// display on (a video player, a call).
bool keeps_display_on(ULONG execution_state);

}  // namespace tessaloon::platform

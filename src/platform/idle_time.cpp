#include "platform/idle_time.h"

#include <utility>

namespace tessaloon::platform {

IdleTime watching_is_not_away(IdleTime idle, DisplayKeptAwake kept_awake) {
  return [idle = std::move(idle), kept_awake = std::move(kept_awake)]() -> std::optional<double> {
    const std::optional<double> seconds = idle();
    // Asked only where the input rests: a person at the keys is present anyway.
    if (seconds && *seconds > 0 && kept_awake())
      return 0.0;
    return seconds;
  };
}

}  // namespace tessaloon::platform

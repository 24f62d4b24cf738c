#include "platform/idle_time.h"

#include <cmath>
#include <utility>

namespace tessaloon::platform {

IdleTime watching_is_not_away(IdleTime idle, DisplayKeptAwake kept_awake, double away_after) {
  return [idle = std::move(idle), kept_awake = std::move(kept_awake),
          away_after]() -> std::optional<double> {
    const std::optional<double> seconds = idle();
    // Asked only where the answer matters: a person whose input rests less is present anyway.
    if (seconds && *seconds >= away_after && kept_awake())
      return std::nextafter(away_after, 0.0);
    return seconds;
  };
}

}  // namespace tessaloon::platform

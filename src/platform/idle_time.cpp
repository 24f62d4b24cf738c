#include "platform/idle_time.h"

#include <cmath>
#include <optional>
#include <utility>

namespace tessaloon::platform {

namespace {

// Two readings whose rests began this close together are of one rest; a new rest begins after a
// reading, at least away_after after the rest that reading saw began.
constexpr double SAME_REST_SECONDS = 10;

}  // namespace

IdleTime watching_is_not_away(IdleTime idle, DisplayKeptAwake kept_awake, double away_after,
                              std::function<double()> steady) {
  // unwatched_rest: when the rest last found with nothing keeping the display awake began.
  return [idle = std::move(idle), kept_awake = std::move(kept_awake), away_after,
          steady = std::move(steady),
          unwatched_rest = std::optional<double>()]() mutable -> std::optional<double> {
    const std::optional<double> seconds = idle();
    // Asked only where the answer matters: a person whose input rests less is present anyway.
    if (!seconds || *seconds < away_after)
      return seconds;
    const double rest_began = steady() - *seconds;
    if (unwatched_rest && std::abs(rest_began - *unwatched_rest) < SAME_REST_SECONDS)
      return seconds;
    if (kept_awake()) {
      unwatched_rest.reset();
      return std::nextafter(away_after, 0.0);
    }
    unwatched_rest = rest_began;
    return seconds;
  };
}

}  // namespace tessaloon::platform

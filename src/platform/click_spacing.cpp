/*
 * Keeps one time per item, empty until its first click, which therefore passes.
 */
#include "platform/click_spacing.h"

namespace tessaloon::platform {

bool ClickSpacing::admits(std::size_t item, std::chrono::steady_clock::time_point now) {
  std::optional<std::chrono::steady_clock::time_point>& last = _last_acted.at(item);
  if (last && now - *last < CLICK_SPACING) {
    // A refused click leaves the time alone: of clicks at 0, 60 and 120 ms, the third acts.
    return false;
  }
  last = now;
  return true;
}

}  // namespace tessaloon::platform

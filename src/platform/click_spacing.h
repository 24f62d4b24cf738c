#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tessaloon::platform {

using TrayClock = std::function<std::chrono::steady_clock::time_point()>;

// No person clicks one menu item twice this fast; a client sending clicks by the thousand does.
inline constexpr std::chrono::milliseconds CLICK_SPACING(100);

// Coalesces a flood of clicks: an item acts again only once CLICK_SPACING has passed on the tray's
// clock since it last acted, so a flood costs one action per item and interval, and no list of
// clicks is kept.
class ClickSpacing {
 public:
  explicit ClickSpacing(std::size_t items) : _last_acted(items) {}

  // Whether a click of item at now acts; one that does is the item's last.
  bool admits(std::size_t item, std::chrono::steady_clock::time_point now);

 private:
  std::vector<std::optional<std::chrono::steady_clock::time_point>> _last_acted;
};

}  // namespace tessaloon::platform

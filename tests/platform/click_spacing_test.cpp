/*
 * Checks that clicks on an item are admitted at most once per 100 ms, with time passed in by the
 * caller so that no test has to sleep.
 */
#include "platform/click_spacing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tessaloon::platform {
namespace {

using std::chrono::milliseconds;

TEST(ClickSpacing, AnItemActsAtMostOncePerSpacingAndEachItemOnItsOwn) {
  ClickSpacing spacing(2);
  const std::chrono::steady_clock::time_point start{std::chrono::hours(1)};
  // (item, milliseconds after start, acts)
  const std::vector<std::tuple<std::size_t, int, bool>> clicks = {
      {0, 0, true},    {0, 0, false},   {0, 99, false}, {1, 99, true},   {0, 100, true},
      {0, 150, false}, {1, 150, false}, {1, 199, true}, {0, 199, false}, {0, 1000, true},
  };
  for (const auto& [item, at, acts] : clicks) {
    EXPECT_EQ(spacing.admits(item, start + milliseconds(at)), acts)
        << "item " << item << " at " << at << " ms";
  }
}

TEST(ClickSpacing, AFloodInOneInstantActsOnce) {
  ClickSpacing spacing(1);
  const std::chrono::steady_clock::time_point now{};
  int acted = 0;
  for (int click = 0; click < 300'001; ++click) {
    acted += spacing.admits(0, now) ? 1 : 0;
  }
  EXPECT_EQ(acted, 1);
}

}  // namespace
}  // namespace tessaloon::platform

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/idle_time.h"

namespace tessaloon::platform {
namespace {

TEST(WatchingIsNotAway, AKeptAwakeDisplayMakesLongRestingInputPresentAndIsAskedOnlyThen) {
  constexpr double AWAY_AFTER = 300;
  struct Case {
    std::optional<double> idle;
    bool kept_awake;
    std::optional<double> taken;
    int asks;
  };
  const Case cases[] = {
      {600.0, true, std::nextafter(AWAY_AFTER, 0.0), 1},
      {AWAY_AFTER, true, std::nextafter(AWAY_AFTER, 0.0), 1},
      {600.0, false, 600.0, 1},
      {5.0, true, 5.0, 0},  // a pause in typing stays a pause, not fresh input
      {0.0, true, 0.0, 0},
      {std::nullopt, true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    int asks = 0;
    const IdleTime idle = watching_is_not_away([&] { return c.idle; },
                                               [&] {
                                                 ++asks;
                                                 return c.kept_awake;
                                               },
                                               AWAY_AFTER);
    EXPECT_EQ(idle(), c.taken);
    EXPECT_EQ(asks, c.asks);
  }
}

}  // namespace
}  // namespace tessaloon::platform

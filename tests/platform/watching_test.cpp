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
                                               AWAY_AFTER, [] { return 0.0; });
    EXPECT_EQ(idle(), c.taken);
    EXPECT_EQ(asks, c.asks);
  }
}

// The readings of one rest and then of the next, a minute apart on the steady clock.
TEST(WatchingIsNotAway, ARestFoundUnwatchedIsNotAskedAboutAgain) {
  constexpr double AWAY_AFTER = 300;
  struct Reading {
    double steady;
    double idle;
    bool kept_awake;
    bool asked;
    double taken;
  };
  const double present = std::nextafter(AWAY_AFTER, 0.0);
  const Reading readings[] = {
      {1000, 400, false, true, 400},    {1060, 460, false, false, 460},
      {1120, 520, true, false, 520},     // what starts by itself while nobody is there
      {2000, 350, true, true, present},  // a new rest
      {2060, 410, true, true, present},  // asked while kept awake, to see the end
      {2120, 470, false, true, 470},    {2180, 530, true, false, 530},
  };
  double steady = 0;
  const Reading* now = nullptr;
  int asks = 0;
  const IdleTime idle = watching_is_not_away([&] { return now->idle; },
                                             [&] {
                                               ++asks;
                                               return now->kept_awake;
                                             },
                                             AWAY_AFTER, [&] { return steady; });
  for (const Reading& reading : readings) {
    SCOPED_TRACE(reading.steady);
    now = &reading;
    steady = reading.steady;
    const int asked_before = asks;
    EXPECT_EQ(idle(), reading.taken);
    EXPECT_EQ(asks - asked_before, reading.asked ? 1 : 0);
  }
}

}  // namespace
}  // namespace tessaloon::platform

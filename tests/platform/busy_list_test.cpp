/*
 * Checks how a list of busy signals becomes one answer. busy_source_of() turns the list into a
 * callable that gives the reason of the first signal reading true, or nullopt when there is none.
 * Signals that read false, cannot tell, throw or overrun their deadline are passed over, so a
 * broken one does not hide those after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/busy.h"
#include "support/asked_in_time.h"
#include "support/eventually.h"
#include "support/gate.h"

namespace tessaloon::platform {
namespace {

using std::chrono::milliseconds;

constexpr BusyReason FIRST{{"Test", "first"}};
constexpr BusyReason SECOND{{"Test", "second"}};

BusySignal answering(std::optional<bool> answer, BusyReason reason) {
  return {"answering", [answer] { return answer; }, reason};
}

TEST(BusyList, TheFirstSignalInTheListThatReadsBusyGivesTheReason) {
  const BusySignal throwing{
      "throwing", []() -> std::optional<bool> { throw std::runtime_error("gone"); }, FIRST};
  const struct {
    const char* what;
    std::vector<BusySignal> list;
    std::optional<BusyReason> reason;
  } cases[] = {
      {"both busy: the first", {answering(true, FIRST), answering(true, SECOND)}, FIRST},
      {"the first free", {answering(false, FIRST), answering(true, SECOND)}, SECOND},
      {"the first cannot tell", {answering(std::nullopt, FIRST), answering(true, SECOND)}, SECOND},
      {"the first fails", {throwing, answering(true, SECOND)}, SECOND},
      {"none busy", {answering(false, FIRST), answering(std::nullopt, SECOND)}, std::nullopt},
      {"an empty list", {}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(busy_source_of(c.list)(), c.reason) << c.what;
}

TEST(BusyList, ASignalThatHangsCountsAsFreeOnceItsDeadlinePassesAndHoldsUpNoLaterQuestion) {
  test::Gate stalled;
  // The 50 ms deadline is far below the 2000 ms allowed for the first question, so the wait for
  // this signal fits in and SECOND still answers.
  BusySignal hanging{"hanging",
                     [&stalled]() -> std::optional<bool> {
                       stalled.pass();
                       return true;
                     },
                     FIRST, milliseconds(50)};
  const BusySource source = busy_source_of({hanging, answering(true, SECOND)});
  EXPECT_EQ(test::asked_in_time(source, milliseconds(2000)), test::TimelyAnswer(SECOND));
  EXPECT_EQ(test::asked_in_time(source, milliseconds(100)), test::TimelyAnswer(SECOND))
      << "still hanging: passed over at once";
  // The hanging call refers to the gate on this stack, so it has to be let go and finish before
  // the test returns.
  stalled.open();
  EXPECT_TRUE(test::eventually([&] { return source() == FIRST; })) << "back, it answers again";
}

}  // namespace
}  // namespace tessaloon::platform

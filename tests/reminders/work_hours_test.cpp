/*
 * Checks off_hours, which turns a schedule and a local moment into nothing while inside working
 * hours, or into the next start while outside them. A moment is a weekday from 1 for Monday to 7
 * for Sunday plus the minutes since midnight, so no clock or time zone is involved.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "reminders/work_hours.h"

namespace tessaloon {
namespace {

constexpr int MON = 1, TUE = 2, THU = 4, FRI = 5, SAT = 6, SUN = 7;

constexpr int at(int hour, int minute = 0) {
  return hour * 60 + minute;
}

WorkHours on(std::array<bool, 7> days, int from, int to) {
  return {true, days, from, to};
}

const WorkHours OFFICE = on({true, true, true, true, true, false, false}, at(9), at(18));
// An end earlier than the start falls on the following day, and those small hours belong to the
// day that was ticked: Friday 22:00 to Saturday 06:00.
const WorkHours FRIDAY_NIGHT = on({false, false, false, false, true, false, false}, at(22), at(6));
// Equal ends make 24 hours, from Monday 09:00 to Tuesday 09:00, not an empty span.
const WorkHours MONDAY_ROUND = on({true, false, false, false, false, false, false}, at(9), at(9));

TEST(WorkHours, InsideOrWhenTheyStartNext) {
  struct Case {
    const char* what;
    WorkHours hours;
    LocalMoment now;
    std::optional<NextStart> next;  // nothing: inside
  };
  // The last field of NextStart tells whether the start is less than a day ahead. From Sunday
  // 08:30 to Monday 09:00 is 24.5 hours, so false; from 09:30 it is 23.5 hours, so true.
  const Case cases[] = {
      {"a minute early", OFFICE, {MON, at(8, 59)}, NextStart{MON, at(9), true}},
      {"the first minute", OFFICE, {MON, at(9)}, std::nullopt},
      {"the last minute", OFFICE, {MON, at(17, 59)}, std::nullopt},
      {"the end belongs outside", OFFICE, {MON, at(18)}, NextStart{TUE, at(9), true}},
      {"Friday evening: Monday", OFFICE, {FRI, at(18)}, NextStart{MON, at(9), false}},
      {"Sunday morning: more than a day ahead",
       OFFICE,
       {SUN, at(8, 30)},
       NextStart{MON, at(9), false}},
      {"Sunday after nine: within a day", OFFICE, {SUN, at(9, 30)}, NextStart{MON, at(9), true}},
      {"across midnight: the evening", FRIDAY_NIGHT, {FRI, at(23)}, std::nullopt},
      {"across midnight: into Saturday", FRIDAY_NIGHT, {SAT, at(5, 59)}, std::nullopt},
      {"across midnight: over on Saturday",
       FRIDAY_NIGHT,
       {SAT, at(6)},
       NextStart{FRI, at(22), false}},
      {"across midnight: Thursday's night is not ticked",
       FRIDAY_NIGHT,
       {THU, at(23)},
       NextStart{FRI, at(22), true}},
      {"across midnight: Friday's small hours belong to Thursday",
       FRIDAY_NIGHT,
       {FRI, at(5)},
       NextStart{FRI, at(22), true}},
      {"equal ends: a whole day", MONDAY_ROUND, {TUE, at(8, 59)}, std::nullopt},
      {"equal ends: over", MONDAY_ROUND, {TUE, at(9)}, NextStart{MON, at(9), false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<OffHours> off = off_hours(c.hours, c.now);
    ASSERT_EQ(off.has_value(), c.next.has_value());
    if (off) {
      EXPECT_EQ(off->next_start, c.next);
    }
  }
}

TEST(WorkHours, NoDayTickedIsAlwaysOutsideAndSwitchedOffNever) {
  // The empty braces leave all seven days false. The result is then an OffHours without a next
  // start, which differs from nullopt, the answer for being inside or switched off.
  const WorkHours none = on({}, at(9), at(18));
  for (int day = MON; day <= SUN; ++day) {
    EXPECT_EQ(off_hours(none, {day, at(12)}), std::optional<OffHours>(OffHours{}));
    WorkHours off = OFFICE;
    off.enabled = false;
    EXPECT_EQ(off_hours(off, {day, at(3)}), std::nullopt);
  }
}

}  // namespace
}  // namespace tessaloon

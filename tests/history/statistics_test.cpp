/*
 * Checks the date arithmetic, the tallies per category and the streak of fully done days that
 * statistics rest on. Dates are ISO strings, and a DayCount holds the numbers of one category on
 * one date. The streak tests feed such records to a DoneStreak from the latest day backwards and
 * read days() at the end; a false from take() means that earlier days can no longer change the
 * result.
 */
#include "history/statistics.h"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace tessaloon {
namespace {

TEST(Statistics, DaysBeforeCrossMonthsYearsAndLeapDays) {
  EXPECT_EQ(days_before("2025-03-01", 1), "2025-02-28");
  EXPECT_EQ(days_before("2024-03-01", 1), "2024-02-29");
  // Three days back reach 2024-12-31 and three more the 28th, so month and year change in one
  // step.
  EXPECT_EQ(days_before("2025-01-03", 6), "2024-12-28");
  EXPECT_EQ(days_before("2025-03-30", 0), "2025-03-30");
  // A negative count goes forward, here over the year's end.
  EXPECT_EQ(days_before("2024-12-31", -1), "2025-01-01");
  EXPECT_THROW(days_before("yesterday", 1), std::invalid_argument);
}

TEST(Statistics, TallyAddsOneCategoryOfOneDate) {
  const std::vector<DayCount> counts = {
      {"2025-03-29", "eye", 4, 1}, {"2025-03-30", "eye", 3, 2}, {"2025-03-30", "water", 5, 5}};
  EXPECT_EQ(tally_of(counts, "2025-03-30", "eye"), (Tally{3, 2}));
  // A category without a record on that date gives zeros, not an error.
  EXPECT_EQ(tally_of(counts, "2025-03-30", "posture"), (Tally{0, 0}));
}

TEST(Statistics, TheStreakCountsDaysWithEveryEnabledCategoryDone) {
  const std::vector<std::string> both = {"eye", "water"};
  const auto day = [](const char* date, int eye_done, int water_done) {
    // Both categories get 2 as their first number, so a done count of 1 already fulfils the day:
    // "three full days" mixes 1 and 2 and still expects 3.
    return std::vector<DayCount>{{date, "eye", 2, eye_done}, {date, "water", 2, water_done}};
  };
  const auto join = [](std::vector<std::vector<DayCount>> days) {
    std::vector<DayCount> all;
    for (auto& d : days) {
      all.insert(all.end(), d.begin(), d.end());
    }
    return all;
  };
  struct Case {
    const char* what;
    std::vector<DayCount> counts;
    std::vector<std::string> enabled;
    int streak;
    const char* today = "2025-03-30";
  };
  const std::vector<Case> cases = {
      {"no history", {}, both, 0},
      {"three full days",
       join({day("2025-03-28", 1, 1), day("2025-03-29", 2, 1), day("2025-03-30", 1, 2)}), both, 3},
      {"a day without reminders neither counts nor breaks",
       join({day("2025-03-26", 1, 1), day("2025-03-28", 1, 1), day("2025-03-30", 1, 1)}), both, 3},
      {"a day with one category undone breaks it",
       join({day("2025-03-28", 1, 1), day("2025-03-29", 1, 0), day("2025-03-30", 1, 1)}), both, 1},
      {"today unfinished does not break it yet",
       join({day("2025-03-28", 1, 1), day("2025-03-29", 1, 1), day("2025-03-30", 0, 1)}), both, 2},
      {"a category disabled now is not asked for",
       join({day("2025-03-29", 1, 0), day("2025-03-30", 1, 0)}),
       {"eye"},
       2},
      {"a category enabled now with no reminder that day breaks it",
       join({day("2025-03-29", 1, 1), {{"2025-03-30", "eye", 1, 1}}, day("2025-03-31", 1, 1)}),
       both, 1, "2025-03-31"},
      {"no category enabled", join({day("2025-03-30", 1, 1)}), {}, 0},
      {"days after today are not looked at",
       join({day("2025-03-30", 1, 1), day("2025-04-02", 0, 0)}), both, 1},
  };
  for (const Case& c : cases) {
    // As the history hands them over: the latest first, none after today.
    std::vector<DayCount> counts;
    // The cases list their days in ascending order, so the reverse iterators give the latest
    // first. ISO dates sort as text in date order, which lets a plain comparison drop 2025-04-02
    // when today is 2025-03-30.
    std::copy_if(c.counts.rbegin(), c.counts.rend(), std::back_inserter(counts),
                 [&](const DayCount& count) { return count.local_date <= c.today; });
    DoneStreak streak(c.enabled, c.today);
    std::size_t taken = 0;
    // With 29 March half done, the 30th counts 1, the 29th ends the run and the record of the 28th
    // is refused, so the streak stays 1.
    while (taken < counts.size() && streak.take(counts[taken])) {
      ++taken;
    }
    EXPECT_EQ(streak.days(), c.streak) << c.what;
  }
}

// The history stops reading once a day breaks the run.
TEST(Statistics, TheStreakAsksForNoDayPastTheOneThatBreaksIt) {
  DoneStreak streak({"eye"}, "2025-03-30");
  EXPECT_TRUE(streak.take({"2025-03-30", "eye", 2, 1}));
  // Accepted although nothing was done that day: the refusal comes with the first record of an
  // earlier date.
  EXPECT_TRUE(streak.take({"2025-03-29", "eye", 2, 0}));
  EXPECT_FALSE(streak.take({"2025-03-28", "eye", 2, 2}));
  EXPECT_FALSE(streak.take({"2025-03-27", "eye", 2, 2}));
  EXPECT_EQ(streak.days(), 1);
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks that reminder items vary: pick_item is tested alone with a seeded generator, then
 * build_reminder_text through the messages it returns. The first test counts picks per item, the
 * second counts which message follows which.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "reminders/exercises.h"
#include "reminders/reminder.h"

namespace tessaloon {
namespace {

TEST(PickItem, LeavesOutTheLastItemAndPicksTheOthersEquallyOften) {
  constexpr int PICKS = 6000;
  // The fixed seed and the one generator shared by all cases make the counts repeatable, so
  // changing the order of the cases changes the numbers drawn.
  std::mt19937 generator(7);
  struct Case {
    std::size_t count;
    std::optional<std::size_t> last;
  };
  for (const Case& c : {Case{4, 0}, Case{4, 3}, Case{4, 1}, Case{2, 1}, Case{3, std::nullopt}}) {
    std::map<std::size_t, int> seen;
    for (int n = 0; n < PICKS; ++n) {
      ++seen[pick_item(c.count, c.last, generator)];
    }
    const std::size_t others = c.last ? c.count - 1 : c.count;
    EXPECT_EQ(seen.size(), others) << c.count << " items";
    EXPECT_EQ(c.last ? seen.count(*c.last) : 0u, 0u) << "the last item came again";
    // With 4 items and one left out, 6000 picks over 3 items give 2000 each, and counts from 1601
    // to 2399 pass.
    const double expected = static_cast<double>(PICKS) / static_cast<double>(others);
    for (const auto& [item, times] : seen) {
      EXPECT_GT(times, expected * 0.8) << c.count << " items, item " << item;
      EXPECT_LT(times, expected * 1.2) << c.count << " items, item " << item;
    }
  }
  EXPECT_EQ(pick_item(1, 0, generator), 0u) << "a single item is shown every time";
  EXPECT_LT(pick_item(3, 5, generator), 3u) << "a last item out of range is no item";
}

// The timers and the settings window's test pick on different threads: the item shown last is
// theirs together, so the next reminder names another whoever asks.
TEST(BuildReminderText, NeverNamesTheLastItemAgainWhicheverThreadAsks) {
  for (const Category& cat : CATEGORIES) {
    const CategoryId id = cat.id;
    const std::string_view key = cat.key;
    // A category with a single item could only repeat itself, which would fail the comparison
    // below.
    ASSERT_GT(cat.items.size(), 1u) << key;
    std::string previous = build_reminder_text(id, as_written).message;
    std::map<std::pair<std::string, std::string>, int> transitions;
    // Enough picks that every transition shows up with all but certainty (about 60 each).
    const std::size_t picks = 60 * cat.items.size() * cat.items.size();
    for (std::size_t n = 0; n < picks; ++n) {
      std::string next;
      if (n % 2 == 0) {
        next = build_reminder_text(id, as_written).message;
      } else {
        // Joining at once keeps the picks one after another and makes next safe to read. Each odd
        // pick runs on a fresh thread, so a last item remembered per thread would let repeats
        // through.
        std::thread([&] { next = build_reminder_text(id, as_written).message; }).join();
      }
      EXPECT_NE(next, previous) << key << " repeated at pick " << n;
      // The pair must be recorded before previous takes over the text of next.
      ++transitions[{previous, next}];
      previous = std::move(next);
    }
    EXPECT_EQ(transitions.size(), cat.items.size() * (cat.items.size() - 1))
        << key << ": each item is followed by every other";
  }
}

}  // namespace
}  // namespace tessaloon

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "reminders/categories.h"
#include "reminders/reminder.h"

namespace tessaloon {
namespace {

TEST(CategoryTitles, OneTitlePerCategoryInCatalogOrder) {
  std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"movement", "Пора размяться!"},
      {"eye", "Дай отдых глазам"},
      {"posture", "Проверь осанку"},
      {"water", "Не забывай пить воду"},
  };
  ASSERT_EQ(CATEGORIES.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CATEGORIES[i].key, expected[i].first);
    EXPECT_EQ(CATEGORIES[i].reminder_title.source, expected[i].second);
  }
}

std::uint64_t microseconds_now() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Before any test has made a reminder, as a run starting now would be.
const std::uint64_t TEST_PROGRAM_START = microseconds_now();

// An earlier run's toast may be answered in this one: counting from 1 in each run would take that
// answer for this run's reminder of the same number.
TEST(ReminderIds, LieAboveEveryIdAnEarlierRunCouldHaveGivenAndNeverRepeat) {
  const Reminder first = make_reminder(CategoryId::eye, 0, as_written);
  const Reminder repeated = make_repeated_reminder(CategoryId::eye, first.item, 0, as_written);
  const Reminder notice = make_notice("t", "m", 0);
  EXPECT_GT(first.id, TEST_PROGRAM_START);
  EXPECT_GT(repeated.id, first.id);
  EXPECT_GT(notice.id, repeated.id);
}

std::string expected_message(const Exercise& item) {
  return std::string(item.emoji) + " " + item.name.source + ": " + item.desc.source;
}

// Picks from two threads at once (so a shared, unguarded generator shows under the thread
// sanitizer); every message must be one item's, and every item must come up about equally often.
TEST(BuildReminderText, PicksEveryItemUniformlyFromTwoThreads) {
  constexpr int PICKS_PER_THREAD = 1000;
  for (const Category& cat : CATEGORIES) {
    std::map<std::string, std::size_t> item_of_message;
    for (std::size_t i = 0; i < cat.items.size(); ++i)
      item_of_message[expected_message(cat.items[i])] = i;

    std::vector<ReminderText> picks[2];
    auto pick = [&](std::vector<ReminderText>& into) {
      for (int n = 0; n < PICKS_PER_THREAD; ++n)
        into.push_back(build_reminder_text(cat.id, as_written));
    };
    std::thread other(pick, std::ref(picks[1]));
    pick(picks[0]);
    other.join();

    std::vector<int> seen(cat.items.size(), 0);
    for (const auto& thread_picks : picks) {
      for (const ReminderText& text : thread_picks) {
        EXPECT_EQ(text.title, cat.reminder_title.source);
        auto found = item_of_message.find(text.message);
        ASSERT_NE(found, item_of_message.end()) << text.message;
        ++seen[found->second];
      }
    }
    double expected = 2.0 * PICKS_PER_THREAD / static_cast<double>(cat.items.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_GT(seen[i], expected * 0.5) << cat.key << " item " << i + 1;
      EXPECT_LT(seen[i], expected * 1.5) << cat.key << " item " << i + 1;
    }
  }
}

}  // namespace
}  // namespace tessaloon

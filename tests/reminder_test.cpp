/*
 * Pins the category titles to a fixed list and tests the random item choice by mapping each built
 * message back to its item. Titles and categories are paired by index, so the second test leans on
 * the order the first one checks. It tallies picks from both threads together, per category.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "reminders/exercises.h"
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
  // Fatal on a mismatch, because the loop indexes CATEGORY_TITLES up to expected.size().
  ASSERT_EQ(CATEGORY_TITLES.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CATEGORY_TITLES[i], expected[i]);
    EXPECT_EQ(CATEGORY_TITLES[i].first, CATEGORIES[i].first);
  }
}

std::string expected_message(const Exercise& item) {
  return std::string(item.emoji) + " " + std::string(item.name) + ": " + std::string(item.desc);
}

// Picks from two threads at once (so a shared, unguarded generator shows under the thread
// sanitizer); every message must be one item's, and every item must come up about equally often.
TEST(BuildReminderText, PicksEveryItemUniformlyFromTwoThreads) {
  constexpr int PICKS_PER_THREAD = 1000;
  for (std::size_t c = 0; c < CATEGORIES.size(); ++c) {
    const auto& [key, cat] = CATEGORIES[c];
    // Messages must differ within a category: a duplicate would overwrite the earlier index,
    // leaving that item's count at 0.
    std::map<std::string, std::size_t> item_of_message;
    for (std::size_t i = 0; i < cat.items.size(); ++i)
      item_of_message[expected_message(cat.items[i])] = i;

    std::vector<ReminderText> picks[2];
    auto pick = [&, key = key](std::vector<ReminderText>& into) {
      for (int n = 0; n < PICKS_PER_THREAD; ++n)
        into.push_back(build_reminder_text(key));
    };
    // std::ref is needed because std::thread copies its arguments; each thread fills its own
    // vector, and join() must precede reading picks[1].
    std::thread other(pick, std::ref(picks[1]));
    pick(picks[0]);
    other.join();

    std::vector<int> seen(cat.items.size(), 0);
    for (const auto& thread_picks : picks) {
      for (const ReminderText& text : thread_picks) {
        EXPECT_EQ(text.title, CATEGORY_TITLES[c].second);
        auto found = item_of_message.find(text.message);
        // Fatal, so that an end iterator is never dereferenced below.
        ASSERT_NE(found, item_of_message.end()) << text.message;
        ++seen[found->second];
      }
    }
    // With 10 items, 2000 picks give 200 expected, so counts from 101 to 299 pass.
    double expected = 2.0 * PICKS_PER_THREAD / static_cast<double>(cat.items.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_GT(seen[i], expected * 0.5) << key << " item " << i + 1;
      EXPECT_LT(seen[i], expected * 1.5) << key << " item " << i + 1;
    }
  }
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks that a reminder can be traced back to what it was made from: its category and item, the
 * moment it fell due, whether it is a test, and an id no other reminder has. Reminders come
 * straight from make_reminder and make_notice, or from a scheduler ticked on a clock that the test
 * sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reminders/exercises.h"
#include "reminders/reminder.h"
#include "reminders/scheduler.h"
#include "settings/plan.h"

namespace tessaloon {
namespace {

std::string message_of(const Exercise& item) {
  return std::string(item.emoji) + " " + item.name.source + ": " + item.desc.source;
}

// What the way back from a display needs: the category and item the text was made from.
void expect_names_its_item(const Reminder& reminder, CategoryId id) {
  EXPECT_EQ(reminder.category, id);
  const Category& row = category(id);
  // Has to end the check on a bad item, since the next line uses it as an index.
  ASSERT_LT(reminder.item, row.items.size());
  EXPECT_EQ(reminder.message, message_of(row.items[reminder.item]));
  EXPECT_EQ(reminder.title, row.reminder_title.source);
}

TEST(MakeReminder, NamesItsCategoryItemMomentAndKind) {
  for (const Category& row : CATEGORIES) {
    for (bool test : {false, true}) {
      const Reminder reminder = make_reminder(row.id, 1234.5, as_written, test);
      expect_names_its_item(reminder, row.id);
      EXPECT_EQ(reminder.due, 1234.5);
      EXPECT_EQ(reminder.test, test);
    }
  }
  const Reminder notice = make_notice("Tessaloon", "Не удалось сохранить", 99);
  EXPECT_EQ(notice.category, std::nullopt);
  EXPECT_EQ(notice.title, "Tessaloon");
  EXPECT_EQ(notice.message, "Не удалось сохранить");
  EXPECT_EQ(notice.due, 99);
  EXPECT_FALSE(notice.test);
}

TEST(MakeReminder, IdsAreUniqueAcrossThreads) {
  constexpr int PER_THREAD = 2000;
  std::vector<std::uint64_t> ids[2];
  auto make = [](std::vector<std::uint64_t>& into) {
    // Odd turns make reminders and even ones notices, so both kinds must draw on the same ids.
    // Each thread fills its own vector, so the test itself shares nothing that is written.
    for (int n = 0; n < PER_THREAD; ++n)
      into.push_back(n % 2 ? make_reminder(CategoryId::eye, 0, as_written).id
                           : make_notice("t", "m", 0).id);
  };
  std::thread other(make, std::ref(ids[1]));
  make(ids[0]);
  other.join();
  std::set<std::uint64_t> distinct(ids[0].begin(), ids[0].end());
  distinct.insert(ids[1].begin(), ids[1].end());
  // There are 4000 ids in all; one given out twice would merge in the set and lower its size.
  EXPECT_EQ(distinct.size(), 2u * PER_THREAD);
  EXPECT_EQ(distinct.count(0), 0u) << "0 is no reminder's id";
}

TEST(SchedulerReminders, EachDueCategoryIsHandedOnAsAValueOfItsOwn) {
  const auto record = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "");
  double now = 0;
  std::vector<Reminder> handed;
  // The clock reads now by reference, so assigning to it moves the scheduler's time without any
  // waiting.
  Scheduler scheduler(
      plan_source(record), [&now] { return now; },
      [&](const Reminder& reminder) { handed.push_back(reminder); });
  now = 1800;  // movement's and eye's intervals have passed
  scheduler.tick();
  // One tick hands on a separate reminder for each category due, movement before eye, and both
  // carry the tick's moment.
  ASSERT_EQ(handed.size(), 2u);
  expect_names_its_item(handed[0], CategoryId::movement);
  expect_names_its_item(handed[1], CategoryId::eye);
  for (const Reminder& reminder : handed) {
    EXPECT_EQ(reminder.due, 1800);
    EXPECT_FALSE(reminder.test);
  }
  EXPECT_NE(handed[0].id, handed[1].id);
}

}  // namespace
}  // namespace tessaloon

/*
 * Drives a queue that shows one reminder at a time while the others wait. Moments are passed in as
 * plain seconds, so no test has to sleep. The tests follow which reminder is shown and which wait,
 * and what add, answer and expire_due give back: the id and outcome of a reminder that ended, or
 * nullopt where there is no answer to tell.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "delivery/reminder_queue.h"

namespace tessaloon {
namespace {

using platform::ReminderAnswer;
using platform::ReminderOutcome;

Reminder reminder_of(CategoryId category, std::uint64_t id, std::size_t item = 0) {
  Reminder reminder;
  reminder.id = id;
  reminder.category = category;
  reminder.item = item;
  return reminder;
}

TEST(ReminderQueue, ShowsOneAtATimeAndTheNextWhenTheFirstIsAnswered) {
  ReminderQueue queue;
  EXPECT_EQ(queue.add(reminder_of(CategoryId::eye, 1), 0), std::nullopt);
  EXPECT_EQ(queue.add(reminder_of(CategoryId::water, 2), 10), std::nullopt);
  EXPECT_EQ(queue.add(reminder_of(CategoryId::posture, 3), 20), std::nullopt);
  ASSERT_NE(queue.shown(), nullptr);
  EXPECT_EQ(queue.shown()->id, 1u);
  // The shown reminder is not among the waiting ones, which keep the order they were added in.
  EXPECT_EQ(queue.waiting(), (std::vector{CategoryId::water, CategoryId::posture}));

  EXPECT_EQ(queue.answer(ReminderOutcome::done, 30), (ReminderAnswer{1, ReminderOutcome::done}));
  EXPECT_EQ(queue.shown()->id, 2u);
  EXPECT_EQ(queue.waiting(), std::vector{CategoryId::posture});
  EXPECT_EQ(queue.answer(ReminderOutcome::closed, 40),
            (ReminderAnswer{2, ReminderOutcome::closed}));
  EXPECT_EQ(queue.answer(ReminderOutcome::snoozed, 50),
            (ReminderAnswer{3, ReminderOutcome::snoozed}));
  EXPECT_EQ(queue.shown(), nullptr);
  // With nothing shown there is nothing to answer, which gives nullopt and no error.
  EXPECT_EQ(queue.answer(ReminderOutcome::done, 60), std::nullopt);
}

TEST(ReminderQueue, ANewReminderOfACategoryThereReplacesItsOldOneWhichExpired) {
  ReminderQueue queue;
  queue.add(reminder_of(CategoryId::eye, 1), 0);
  queue.add(reminder_of(CategoryId::water, 2), 0);
  // The shown one's replacement starts its five minutes afresh.
  EXPECT_EQ(queue.add(reminder_of(CategoryId::eye, 3), 200),
            (ReminderAnswer{1, ReminderOutcome::expired}));
  EXPECT_EQ(queue.shown()->id, 3u);
  // The replacement shows from 200. Were its time counted from the first reminder's 0, it would
  // have expired well before this moment.
  EXPECT_EQ(queue.expire_due(200 + REMINDER_WINDOW_SECONDS - 1), std::nullopt);
  // A waiting one is replaced where it waits.
  EXPECT_EQ(queue.add(reminder_of(CategoryId::water, 4), 210),
            (ReminderAnswer{2, ReminderOutcome::expired}));
  EXPECT_EQ(queue.waiting(), std::vector{CategoryId::water});
  queue.answer(ReminderOutcome::done, 220);
  EXPECT_EQ(queue.shown()->id, 4u);
}

TEST(ReminderQueue, ExpiresAfterFiveMinutesShownAndAQueuedOnesStartWhenItShows) {
  ReminderQueue queue;
  queue.add(reminder_of(CategoryId::movement, 1), 0);
  queue.add(reminder_of(CategoryId::water, 2), 100);
  EXPECT_EQ(queue.expire_due(REMINDER_WINDOW_SECONDS - 0.5), std::nullopt);
  // The limit itself already counts as expired: half a second earlier nothing ends, at exactly the
  // limit the reminder does.
  EXPECT_EQ(queue.expire_due(REMINDER_WINDOW_SECONDS),
            (ReminderAnswer{1, ReminderOutcome::expired}));
  EXPECT_EQ(queue.shown()->id, 2u);
  // The second was added at 100 but shows only from REMINDER_WINDOW_SECONDS, so it lasts until
  // twice that and not until 100 seconds past the first limit.
  EXPECT_EQ(queue.expire_due(2 * REMINDER_WINDOW_SECONDS - 1), std::nullopt);
  EXPECT_EQ(queue.expire_due(2 * REMINDER_WINDOW_SECONDS),
            (ReminderAnswer{2, ReminderOutcome::expired}));
  EXPECT_EQ(queue.shown(), nullptr);
}

TEST(ReminderQueue, CountsDownTheItemsSecondsFromWhenItShowsOnlyWhereItNamesThem) {
  ReminderQueue queue;
  queue.add(reminder_of(CategoryId::water, 1), 0);   // no time named
  queue.add(reminder_of(CategoryId::eye, 2, 0), 5);  // the 20-20-20 rule: 20 s
  EXPECT_EQ(queue.seconds_left(10), std::nullopt);
  queue.answer(ReminderOutcome::done, 100);
  // The 20 s run from 100, when the eye reminder came up, not from 5, when it was added. Fractions
  // round up: 19.8 s left at 100.2 gives 20, and 0.5 s left at 119.5 gives 1. Once the time is
  // over the count stays at 0 and does not go negative.
  EXPECT_EQ(queue.seconds_left(100), 20);
  EXPECT_EQ(queue.seconds_left(100.2), 20);
  EXPECT_EQ(queue.seconds_left(101), 19);
  EXPECT_EQ(queue.seconds_left(119.5), 1);
  EXPECT_EQ(queue.seconds_left(120), 0);
  EXPECT_EQ(queue.seconds_left(500), 0);
}

// Neither the test reminder nor a notice of the program's own takes answers; a notice never
// replaces another.
TEST(ReminderQueue, WhatTakesNoAnswersGivesNone) {
  ReminderQueue queue;
  Reminder test = reminder_of(CategoryId::movement, 1);
  test.test = true;
  Reminder notice;
  notice.id = 2;
  queue.add(test, 0);
  queue.add(notice, 0);
  // The same notice again, even with the same id: it has no category to match on, so both are
  // kept.
  queue.add(notice, 0);
  // The list holds categories, so the two notices waiting here do not appear in it.
  EXPECT_EQ(queue.waiting(), std::vector<CategoryId>{});
  EXPECT_EQ(queue.seconds_left(0), std::nullopt) << "the first movement item names no one time";
  // No answer is given back, yet the queue moves on: the first notice is shown next.
  EXPECT_EQ(queue.answer(ReminderOutcome::done, 1), std::nullopt);
  EXPECT_EQ(queue.shown()->id, 2u);
  EXPECT_EQ(queue.seconds_left(1), std::nullopt);
  EXPECT_EQ(queue.answer(ReminderOutcome::closed, 2), std::nullopt);
  EXPECT_NE(queue.shown(), nullptr) << "the second notice still waits";
}

}  // namespace
}  // namespace tessaloon

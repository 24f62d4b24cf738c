/*
 * Checks that the argument text of a reminder's buttons can be written and read back without loss,
 * and that malformed text gives no answer at all. Ids and actions go through both directions
 * first, then a table fixes the accepted and refused forms.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/reminder_answer.h"

namespace tessaloon::platform {
namespace {

TEST(ReminderAnswer, ArgumentsNameTheReminderAndTheActionBothWays) {
  for (const ReminderAction& action : REMINDER_ACTIONS) {
    // The id is the largest unsigned 64-bit value, so parsing through a signed or narrower type
    // would show here.
    const std::optional<ReminderAnswer> answer =
        answer_of_arguments(action_arguments(18446744073709551615ULL, action.key));
    ASSERT_TRUE(answer.has_value()) << action.key;
    EXPECT_EQ(answer->reminder_id, 18446744073709551615ULL);
    EXPECT_EQ(answer->outcome, outcome_of_action(action.key));
  }
  // The twenty-digit 99999999999999999999 exceeds that maximum and must be refused, not wrapped or
  // clamped.
  const struct {
    std::string arguments;
    std::optional<ReminderAnswer> answer;
  } cases[] = {
      {"reminder=42&action=snooze", ReminderAnswer{42, ReminderOutcome::snoozed}},
      {"reminder=42&action=done", ReminderAnswer{42, ReminderOutcome::done}},
      {"reminder=42", ReminderAnswer{42, ReminderOutcome::done}},  // the body
      {"reminder=42&action=later", std::nullopt},
      {"reminder=42x", std::nullopt},
      {"reminder=&action=done", std::nullopt},
      {"reminder=99999999999999999999&action=done", std::nullopt},
      {"", std::nullopt},
      {"-ToastActivated", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_of_arguments(c.arguments), c.answer) << c.arguments;
}

}  // namespace
}  // namespace tessaloon::platform

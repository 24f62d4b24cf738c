#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "texts.h"

namespace tessaloon::platform {

// How the person answered a reminder, or how it went without an answer.
enum class ReminderOutcome { done, snoozed, closed, expired };

struct ReminderAnswer {
  std::uint64_t reminder_id = 0;
  ReminderOutcome outcome = ReminderOutcome::done;
  bool operator==(const ReminderAnswer&) const = default;
};

// Takes each answer as it comes, on the thread that heard it.
using AnswerSink = std::function<void(const ReminderAnswer& answer)>;

// The two actions every reminder but the test one carries: a key and what the button says.
struct ReminderAction {
  std::string_view key;
  SourceText label;
};
inline constexpr ReminderAction DONE_ACTION{"done", USER_TEXT("Reminder", "Сделано")};
inline constexpr ReminderAction SNOOZE_ACTION{"snooze", USER_TEXT("Reminder", "Через 10 минут")};
inline constexpr ReminderAction REMINDER_ACTIONS[] = {DONE_ACTION, SNOOZE_ACTION};

// What the buttons of REMINDER_ACTIONS say, at their places, in a run's language.
using ActionLabels = std::array<std::string, std::size(REMINDER_ACTIONS)>;
ActionLabels action_labels(const Translate& localized = as_written);

// The outcome of an action key; a click on the body ("default", or no key) counts as done. An
// unknown key: none.
std::optional<ReminderOutcome> outcome_of_action(std::string_view key);

// The key of the action that gives outcome: done and snoozed have one, closed and expired none.
std::optional<std::string_view> action_key_of(ReminderOutcome outcome);

// What a toast's button hands back: "reminder=<id>&action=<key>".
std::string action_arguments(std::uint64_t reminder_id, std::string_view key);
// The answer those arguments name; none when they name no reminder or an unknown action.
std::optional<ReminderAnswer> answer_of_arguments(std::string_view arguments);

}  // namespace tessaloon::platform

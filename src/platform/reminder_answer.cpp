/*
 * Converts between reminder outcomes, action keys and the argument string of a toast's button.
 * action_arguments writes the string and answer_of_arguments reads it back, leaving the key to
 * outcome_of_action, so both directions depend on the same two field names and the same action
 * keys.
 */
#include "platform/reminder_answer.h"

#include <charconv>

namespace tessaloon::platform {

namespace {

constexpr std::string_view ID_FIELD = "reminder=";
constexpr std::string_view ACTION_FIELD = "&action=";

}  // namespace

std::optional<ReminderOutcome> outcome_of_action(std::string_view key) {
  if (key.empty() || key == "default" || key == DONE_ACTION.key) {
    return ReminderOutcome::done;
  }
  if (key == SNOOZE_ACTION.key) {
    return ReminderOutcome::snoozed;
  }
  return std::nullopt;
}

ActionLabels action_labels(const Translate& localized) {
  ActionLabels labels;
  // Labels keep the index of their action in REMINDER_ACTIONS, which callers use to pair the two.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    labels[i] = localized(REMINDER_ACTIONS[i].label);
  }
  return labels;
}

std::optional<std::string_view> action_key_of(ReminderOutcome outcome) {
  switch (outcome) {
    case ReminderOutcome::done:
      return DONE_ACTION.key;
    case ReminderOutcome::snoozed:
      return SNOOZE_ACTION.key;
    case ReminderOutcome::closed:
    case ReminderOutcome::expired:
      break;
  }
  return std::nullopt;
}

std::string action_arguments(std::uint64_t reminder_id, std::string_view key) {
  std::string arguments(ID_FIELD);
  arguments.append(std::to_string(reminder_id)).append(ACTION_FIELD).append(key);
  return arguments;
}

// "reminder=42&action=snooze" gives id 42 and snoozed, "reminder=42" gives done, and
// "reminder=42x" gives nothing.
std::optional<ReminderAnswer> answer_of_arguments(std::string_view arguments) {
  if (!arguments.starts_with(ID_FIELD)) {
    return std::nullopt;
  }
  arguments.remove_prefix(ID_FIELD.size());
  std::uint64_t id = 0;
  // For an unsigned type from_chars accepts no sign or leading space, and it reports a number
  // beyond 64 bits as an error.
  const auto [end, error] =
      std::from_chars(arguments.data(), arguments.data() + arguments.size(), id);
  if (error != std::errc() || end == arguments.data()) {
    return std::nullopt;
  }
  std::string_view rest(end, static_cast<std::size_t>(arguments.data() + arguments.size() - end));
  std::optional<ReminderOutcome> outcome;
  if (rest.empty()) {
    outcome = ReminderOutcome::done;  // the body, which carries the id alone
  } else if (rest.starts_with(ACTION_FIELD)) {
    rest.remove_prefix(ACTION_FIELD.size());
    // An empty key after "&action=" also counts as done, while an unknown one leaves outcome
    // unset.
    outcome = outcome_of_action(rest);
  }
  if (!outcome) {
    return std::nullopt;
  }
  return ReminderAnswer{id, *outcome};
}

}  // namespace tessaloon::platform

#include "reminders/reminder.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <random>
#include <stdexcept>

namespace tessaloon {

namespace {

// One more than the item each category showed last, 0 before the first, for every caller (the
// timers and the settings window's test). Trivially destructible, so a thread still picking at
// exit finds it in place.
PerCategory<std::atomic<std::size_t>> last_items{};

std::mt19937::result_type random_seed() {
  try {
    return std::random_device{}();
  } catch (const std::exception&) {
    // No entropy source: the time still gives every thread its own sequence.
    return static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
  }
}

// One generator per thread, so the UI and scheduler threads never share one.
std::mt19937& thread_generator() {
  thread_local std::mt19937 generator(random_seed());
  return generator;
}

// A toast outlives the run that showed it, and its answer may reach a later run: so ids count
// on from the run's start in microseconds, above any an earlier run gave.
std::uint64_t next_reminder_id() {
  static std::atomic<std::uint64_t> last{
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count())};
  return ++last;
}

Reminder reminder_of(CategoryId category, ReminderText text, double due, const Translate& localized,
                     bool test) {
  return {next_reminder_id(),
          category,
          text.item,
          std::move(text.title),
          std::move(text.message),
          platform::action_labels(localized),
          due,
          test,
          test ? localized(USER_TEXT("Reminder", "[Тест] ")) : std::string()};
}

}  // namespace

std::size_t pick_item(std::size_t count, std::optional<std::size_t> last, std::mt19937& generator) {
  const bool avoid_last = last && *last < count && count > 1;
  std::uniform_int_distribution<std::size_t> pick(0, count - (avoid_last ? 2 : 1));
  const std::size_t picked = pick(generator);
  return avoid_last && picked >= *last ? picked + 1 : picked;
}

ReminderText build_reminder_text(CategoryId id, const Translate& localized) {
  const Category& shown_category = category(id);
  const auto& items = shown_category.items;
  std::atomic<std::size_t>& last = last_items[index_of(id)];
  std::size_t shown = last.load();
  std::size_t picked = 0;
  // Two callers at once must not both leave the same last item and pick the same next one.
  do {
    picked = pick_item(items.size(), shown == 0 ? std::nullopt : std::optional(shown - 1),
                       thread_generator());
  } while (!last.compare_exchange_weak(shown, picked + 1));
  return item_text(id, picked, localized);
}

ReminderText item_text(CategoryId id, std::size_t item, const Translate& localized) {
  const Category& shown_category = category(id);
  if (item >= shown_category.items.size()) {
    throw std::out_of_range("no such item");
  }
  const Exercise& shown = shown_category.items[item];
  std::string message;
  message.append(shown.emoji)
      .append(" ")
      .append(localized(shown.name))
      .append(": ")
      .append(localized(shown.desc));
  return {localized(shown_category.reminder_title), std::move(message), item};
}

std::optional<std::uint64_t> answerable_id(const Reminder& reminder) {
  if (reminder.test || !reminder.category) {
    return std::nullopt;
  }
  return reminder.id;
}

Reminder make_reminder(CategoryId category, double due, const Translate& localized, bool test) {
  return reminder_of(category, build_reminder_text(category, localized), due, localized, test);
}

Reminder make_repeated_reminder(CategoryId category, std::size_t item, double due,
                                const Translate& localized) {
  return reminder_of(category, item_text(category, item, localized), due, localized, false);
}

Reminder make_notice(std::string title, std::string message, double now) {
  Reminder notice;
  notice.id = next_reminder_id();
  notice.title = std::move(title);
  notice.message = std::move(message);
  notice.due = now;
  return notice;
}

}  // namespace tessaloon

#include "reminders/reminder.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <random>

#include "reminders/exercises.h"

namespace tessaloon {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> CATEGORY_TITLES = {{
    {"movement", "Пора размяться!"},
    {"eye", "Дай отдых глазам"},
    {"posture", "Проверь осанку"},
    {"water", "Не забывай пить воду"},
}};

namespace {

std::string_view reminder_title(std::string_view category) {
  for (const auto& [key, title] : CATEGORY_TITLES) {
    if (key == category)
      return title;
  }
  return CATEGORY_TITLES[0].second;
}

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

std::uint64_t next_reminder_id() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

ReminderText build_reminder_text(std::string_view category_key) {
  const auto& items = category(category_key).items;
  std::uniform_int_distribution<std::size_t> pick(0, items.size() - 1);
  const std::size_t index = pick(thread_generator());
  const Exercise& item = items[index];
  std::string message;
  message.append(item.emoji).append(" ").append(item.name).append(": ").append(item.desc);
  return {std::string(reminder_title(category_key)), std::move(message), index};
}

Reminder make_reminder(std::string_view category, double due, bool test) {
  ReminderText text = build_reminder_text(category);
  return {next_reminder_id(),
          std::string(category),
          text.item,
          std::move(text.title),
          std::move(text.message),
          due,
          test};
}

Reminder make_notice(std::string title, std::string message, double now) {
  return {next_reminder_id(), {}, 0, std::move(title), std::move(message), now, false};
}

}  // namespace tessaloon

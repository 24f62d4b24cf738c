#include "reminders/reminder.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <iostream>
#include <random>

#include "platform/console.h"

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

std::string failure_line(std::string_view description) {
  return "Notification error: " + std::string(description) + "\n";
}

// The toast's icon, or an empty path for a toast without one. Throws when the test fails.
std::filesystem::path toast_icon(const std::filesystem::path& icon) {
  return std::filesystem::exists(icon) ? icon : std::filesystem::path();
}

// Empty when the step succeeded, else its error line.
template <typename Step>
std::string failure_of(Step&& step) {
  try {
    step();
    return {};
  } catch (const std::exception& failure) {
    return failure_line(failure.what());
  } catch (...) {
    return failure_line("unknown failure");
  }
}

template <typename Step>
void report_failure(std::ostream& out, Step&& step) {
  const std::string line = failure_of(step);
  if (!line.empty()) {
    platform::write_lines(out, line);
  }
}

// Empty when the toast was shown, else the error line to write before the console line.
std::string try_toast(const std::string& title, const std::string& message,
                      const NotificationChannel& channel) {
  return failure_of([&] {
    channel.show_toast({channel.app_name, title, message, toast_icon(channel.icon), "short"});
  });
}

}  // namespace

std::size_t pick_item(std::size_t count, std::optional<std::size_t> last, std::mt19937& generator) {
  const bool avoid_last = last && *last < count && count > 1;
  std::uniform_int_distribution<std::size_t> pick(0, count - (avoid_last ? 2 : 1));
  const std::size_t picked = pick(generator);
  return avoid_last && picked >= *last ? picked + 1 : picked;
}

ReminderText build_reminder_text(CategoryId id) {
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
  const Exercise& item = items[picked];
  std::string message;
  message.append(item.emoji).append(" ").append(item.name).append(": ").append(item.desc);
  return {std::string(shown_category.reminder_title), std::move(message)};
}

void deliver_notification(const std::string& title, const std::string& message,
                          const NotificationChannel& channel) {
  std::string lines;
  if (channel.toasts) {
    lines = try_toast(title, message, channel);
    if (lines.empty())
      return;
  }
  lines.append("[").append(title).append("] ").append(message).append("\n");
  platform::write_lines(channel.out, lines);
  if (channel.fallback) {
    report_failure(channel.out, [&] { channel.fallback(title, message); });
  }
}

void show_notification(const std::string& title, const std::string& message,
                       const NotificationSender& sender) {
  deliver_notification(title, message,
                       {NOTIFICATIONS_AVAILABLE(), platform::show_toast, sender.icon, std::cout,
                        sender.app_name, sender.fallback});
}

void register_notification_identity(const NotificationSender& sender) {
  report_failure(std::cout, [&] {
    platform::register_toast_identity(sender.app_name, toast_icon(sender.icon));
  });
}

bool NOTIFICATIONS_AVAILABLE() {
  static const bool present = [] {
    try {
      return platform::toast_facility_present();
    } catch (const std::exception&) {
      return false;
    }
  }();
  return present;
}

}  // namespace tessaloon

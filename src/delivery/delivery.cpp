/*
 * Chooses where a reminder shows and keeps one failing display from stopping the rest. deliver
 * asks the displays in the order they were added, taken adds the question whether a display wants
 * the reminder, and shown either calls the display directly or posts the call to the UI thread.
 * Displays are added before any delivery, as the list has no lock.
 */
#include "delivery/delivery.h"

#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/console.h"
#include "platform/toast.h"

namespace tessaloon {

namespace {

constexpr const char* NOTIFICATION_ERROR = "Notification error";

// True when it took the reminder without failing.
bool shown_here(std::ostream& errors, Display& display, const Reminder& reminder) {
  // A display that declines and one that throws both end as false; the exception becomes an error
  // line.
  bool taken = false;
  const bool failed = platform::failure_reported(errors, NOTIFICATION_ERROR, [&] {
                        taken = display.show(reminder);
                      }).has_value();
  return taken && !failed;
}

}  // namespace

Delivery::Delivery(std::shared_ptr<Display> console, std::ostream& errors, UiPoster to_ui)
    : _console(std::move(console)), _errors(errors), _to_ui(std::move(to_ui)) {}

void Delivery::add(std::shared_ptr<Display> display) {
  // Refused at start-up, so that shown can post for an added display without checking the poster.
  if (display->traits().thread == ShownOn::ui_thread && !_to_ui)
    throw std::invalid_argument("a display for the UI thread needs a way there");
  _displays.push_back(std::move(display));
}

std::string_view Delivery::deliver(const Reminder& reminder) const {
  for (const auto& display : _displays) {
    if (display->traits().showing == Showing::alone && taken(display, reminder)) {
      // Whether the UI thread shows it is known only there: the line is on the console anyway.
      if (display->traits().thread == ShownOn::ui_thread)
        shown(_console, reminder);
      return display->traits().name;
    }
  }
  shown(_console, reminder);
  std::optional<std::string_view> richest;
  for (const auto& display : _displays) {
    // taken stands before the check of richest, so later displays still get the reminder once the
    // name is settled.
    if (display->traits().showing == Showing::beside && taken(display, reminder) && !richest)
      richest = display->traits().name;
  }
  return richest.value_or(_console->traits().name);
}

void Delivery::show_on(const std::shared_ptr<Display>& display, const Reminder& reminder) const {
  shown(display, reminder);
}

// When takes throws, wanted stays false and the display is passed over.
bool Delivery::taken(const std::shared_ptr<Display>& display, const Reminder& reminder) const {
  bool wanted = false;
  platform::failure_reported(_errors, NOTIFICATION_ERROR,
                             [&] { wanted = display->takes(reminder); });
  return wanted && shown(display, reminder);
}

bool Delivery::shown(const std::shared_ptr<Display>& display, const Reminder& reminder) const {
  if (display->traits().thread == ShownOn::any_thread)
    return shown_here(_errors, *display, reminder);
  // The task owns copies of the display and the reminder and does not capture the delivery, so it
  // may run after the delivery has gone; only the error stream must still exist.
  _to_ui([&errors = _errors, display, reminder] { shown_here(errors, *display, reminder); });
  // Says that the task was posted; a later failure shows only as an error line.
  return true;
}

std::shared_ptr<Delivery> standard_delivery(
    const NotificationSender& sender, UiPoster to_ui,
    const std::vector<std::shared_ptr<Display>>& preferred) {
  auto delivery =
      std::make_shared<Delivery>(console_display(std::cout), std::cout, std::move(to_ui));
  for (const auto& display : preferred)
    delivery->add(display);
  if (NOTIFICATIONS_AVAILABLE())
    delivery->add(toast_display(sender.app_name, sender.icon));
  return delivery;
}

void register_notification_identity(const NotificationSender& sender) {
  platform::failure_reported(std::cout, NOTIFICATION_ERROR, [&] {
    platform::register_toast_identity(sender.app_name, toast_icon(sender.icon));
  });
}

bool NOTIFICATIONS_AVAILABLE() {
  // Exceptions are caught inside the initializer, since one that escaped would leave the value
  // unset and the next call would probe again.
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

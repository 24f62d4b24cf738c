/*
 * Offers a reminder to the toast first and, if that does not take it, to the console and every
 * fallback, then names the display credited with it. A display that fails counts as not having
 * taken the reminder, and the next is still tried. The fallback list has no lock, so it must be
 * filled before another thread delivers.
 */
#include "delivery/delivery.h"

#include <exception>
#include <iostream>
#include <optional>
#include <utility>

#include "platform/console.h"
#include "platform/toast.h"

namespace tessaloon {

namespace {

constexpr const char* NOTIFICATION_ERROR = "Notification error";

}  // namespace

Delivery::Delivery(std::shared_ptr<Display> toast, std::shared_ptr<Display> console,
                   std::ostream& errors)
    : _toast(std::move(toast)), _console(std::move(console)), _errors(errors) {}

void Delivery::add_fallback(std::shared_ptr<Display> display) {
  _fallbacks.push_back(std::move(display));
}

ShownBy Delivery::deliver(const Reminder& reminder) const {
  if (_toast && shown(*_toast, reminder)) {
    return ShownBy::toast;
  }
  shown(*_console, reminder);
  std::optional<ShownBy> richest;
  // Every fallback is tried, but the first to take the reminder gets the credit, so the order of
  // adding matters. If none does, the console is named, whatever its own result.
  for (const auto& display : _fallbacks) {
    if (shown(*display, reminder) && !richest) {
      richest = display->kind();
    }
  }
  return richest.value_or(ShownBy::console);
}

bool Delivery::shown(Display& display, const Reminder& reminder) const {
  bool taken = false;
  const bool failed = platform::failure_reported(_errors, NOTIFICATION_ERROR, [&] {
                        taken = display.show(reminder);
                      }).has_value();
  return taken && !failed;
}

std::shared_ptr<Delivery> standard_delivery(const NotificationSender& sender) {
  return std::make_shared<Delivery>(
      NOTIFICATIONS_AVAILABLE() ? toast_display(sender.app_name, sender.icon) : nullptr,
      console_display(std::cout), std::cout);
}

void register_notification_identity(const NotificationSender& sender) {
  platform::failure_reported(std::cout, NOTIFICATION_ERROR, [&] {
    platform::register_toast_identity(sender.app_name, toast_icon(sender.icon));
  });
}

bool NOTIFICATIONS_AVAILABLE() {
  // Asked once per process and remembered; an exception counts as absent and is remembered too.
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

#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "delivery/display.h"
#include "reminders/reminder.h"

namespace tessaloon {

// Where a reminder shows, decided in one place: as a toast where toasts are shown; with none, or
// when the toast fails, as the console line and then on every further display in the order added
// (the desktop's notification, the tray's balloon). A display that fails is the line
// "Notification error: <reason>" on errors and the rest go on; only running out of memory throws.
class Delivery {
 public:
  // No toast: the console line and the further displays alone. errors must outlive the delivery.
  Delivery(std::shared_ptr<Display> toast, std::shared_ptr<Display> console, std::ostream& errors);

  // Before any thread delivers.
  void add_fallback(std::shared_ptr<Display> display);

  // The richest display that took it: the console when no other did.
  ShownBy deliver(const Reminder& reminder) const;

 private:
  bool shown(Display& display, const Reminder& reminder) const;

  std::shared_ptr<Display> _toast;
  std::shared_ptr<Display> _console;
  std::vector<std::shared_ptr<Display>> _fallbacks;
  std::ostream& _errors;
};

// Who reminders come from: the name a toast carries and the icon file it shows.
struct NotificationSender {
  std::string app_name;
  std::filesystem::path icon;
};

// The delivery of this system: a toast where the facility is present, else the line on standard
// output, where the error lines go too.
std::shared_ptr<Delivery> standard_delivery(const NotificationSender& sender);

// Sets the identity toasts are shown under, at start-up before any window or icon exists, as
// Windows wants. A failure is the line "Notification error: ..." on standard output.
void register_notification_identity(const NotificationSender& sender);

// Asked once: whether this system has a usable toast facility.
bool NOTIFICATIONS_AVAILABLE();

}  // namespace tessaloon

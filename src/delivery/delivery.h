#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/display.h"
#include "reminders/reminder.h"

namespace tessaloon {

// Runs a task on the UI thread, later; called from any thread.
using UiPoster = std::function<void(std::function<void()>)>;

// Where a reminder shows, decided in one place from what each display declares: on the first
// display that takes reminders alone and takes this one (the reminder window, a toast); when none
// does, as the console line and then on every display that shows beside others and takes it, in
// the order added (the desktop's notification, the tray's balloon). A display for the UI thread
// that takes it is posted there and counts as having taken the reminder; one that takes it alone
// has the console line beside it. A display that fails is
// the line "Notification error: <reason>" on errors and the rest go on; only running out of memory
// throws.
class Delivery {
 public:
  // errors must outlive the delivery and every task it posts.
  Delivery(std::shared_ptr<Display> console, std::ostream& errors, UiPoster to_ui = {});

  // Before any thread delivers, richest first. One for the UI thread needs the poster.
  void add(std::shared_ptr<Display> display);

  // The name of the richest display that took it: the console's when no other did.
  std::string_view deliver(const Reminder& reminder) const;

  // Shows it on that display whether it takes it or not, as deliver would: for a reminder that
  // another display could not show after all. From any thread.
  void show_on(const std::shared_ptr<Display>& display, const Reminder& reminder) const;

 private:
  bool taken(const std::shared_ptr<Display>& display, const Reminder& reminder) const;
  bool shown(const std::shared_ptr<Display>& display, const Reminder& reminder) const;

  std::shared_ptr<Display> _console;
  std::vector<std::shared_ptr<Display>> _displays;
  std::ostream& _errors;
  UiPoster _to_ui;
};

// Who reminders come from: the name a toast carries and the icon file it shows.
struct NotificationSender {
  std::string app_name;
  std::filesystem::path icon;
};

// The delivery of this system: the preferred displays first (the reminder window), then a toast
// where the facility is present, else the line on standard output, where the error lines go too.
std::shared_ptr<Delivery> standard_delivery(
    const NotificationSender& sender, UiPoster to_ui = {},
    const std::vector<std::shared_ptr<Display>>& preferred = {});

// Sets the identity toasts are shown under, at start-up before any window or icon exists, as
// Windows wants. A failure is the line "Notification error: ..." on standard output.
void register_notification_identity(const NotificationSender& sender);

// Asked once: whether this system has a usable toast facility.
bool NOTIFICATIONS_AVAILABLE();

}  // namespace tessaloon

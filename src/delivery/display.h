#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_notifier.h"
#include "platform/toast.h"
#include "platform/tray_icon.h"
#include "reminders/reminder.h"

namespace tessaloon {

// Alone: once it has taken a reminder, no other display shows it. Beside: with the others.
enum class Showing { alone, beside };
enum class ShownOn { any_thread, ui_thread };

// What a display declares of itself; Delivery routes by it.
struct DisplayTraits {
  std::string_view name;  // where the history and its export say the reminder showed
  Showing showing;
  ShownOn thread;
};

// Somewhere a reminder is shown.
class Display {
 public:
  virtual ~Display() = default;
  virtual DisplayTraits traits() const = 0;
  // Whether it wants this reminder, asked on the delivering thread before it is shown there or
  // posted to the UI thread; a display that wants every reminder need not say.
  virtual bool takes(const Reminder&) const { return true; }
  // Shows the reminder, on the thread its traits name; false when it had nowhere to (no
  // notification queue, no tray icon). Throws with the reason it could not.
  virtual bool show(const Reminder& reminder) = 0;
};

// The line "[title] message" on out, behind the reminder's console mark,, which must outlive the
// display.
std::shared_ptr<Display> console_display(std::ostream& out);

// The icon a toast shows: the file when one exists there at the time, else none (a toast without
// icon). Throws when the test itself fails.
std::filesystem::path toast_icon(const std::filesystem::path& icon);

using ToastShower = std::function<void(const platform::ToastRequest&)>;

// A short toast under app_id, with the icon only when a file exists there at the time.
std::shared_ptr<Display> toast_display(std::string app_id, std::filesystem::path icon,
                                       ToastShower show = platform::show_toast);

// Hears, on the notifier's thread, a reminder that the desktop's notification service could not
// show after all.
using UnshownSink = std::function<void(const Reminder& reminder)>;

// Through the desktop's notification service; queues and returns at once.
std::shared_ptr<Display> desktop_display(std::shared_ptr<platform::DesktopNotifier> notifier,
                                         UnshownSink unshown = {});

// The tray icon's balloon. Held weakly, as the icon's menu holds what delivers reminders; nothing
// is shown once the icon has gone.
std::shared_ptr<Display> balloon_display(std::weak_ptr<platform::TrayIcon> icon);

// What the desktop's notification service shows beside every reminder: the name, the icon file
// when it exists (absolute) and the picture of the largest size up to what a notification shows.
platform::DesktopIdentity desktop_identity(std::string app_name, const std::filesystem::path& icon,
                                           std::string desktop_entry,
                                           const std::vector<platform::TrayImage>& pictures);

}  // namespace tessaloon

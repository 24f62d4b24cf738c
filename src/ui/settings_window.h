#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "reminders/scheduler.h"
#include "settings/config.h"
#include "ui/window_kit.h"

namespace tessaloon {

// What the settings window acts on besides the record and the timers.
struct SettingsServices {
  // Whether the system starts this program at log-on, which the switch shows.
  std::function<bool()> autostart_enabled;
  // The reason when the autostart entry could not be written.
  std::function<std::optional<std::string>(bool enabled)> set_autostart;
  ReminderSink notify;  // where the test reminder goes
};

// Builds the settings window as a top-level window of its own, filled from the record.
// It deletes itself when closed.
QWidget* create_settings_window(const WindowIdentity& identity, std::shared_ptr<SharedConfig> cfg,
                                Scheduler& scheduler, SettingsServices services);

}  // namespace tessaloon

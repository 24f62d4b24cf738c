#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tray_icon.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "ui/command_queue.h"

namespace tessaloon {

// The tray picture: the sizes of the icon file up to 64 x 64 when one exists at icon_file, else a
// 64 x 64 square of "green". Throws when the file exists but is no image.
std::vector<platform::TrayImage> load_tray_images(const std::filesystem::path& icon_file);

// The menu entries. Actions hold only the record, the queue, the scheduler and notify. "На паузе"
// flips "paused", saves under the record's lock, wakes the scheduler and rebuilds the menu; after
// a failed save the flip stays in memory, and notify tells the user, titled app_name. The timed
// pauses act on the scheduler alone; "Возобновить" shows only while one runs.
std::vector<platform::TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                                     std::shared_ptr<CommandQueue> cmd_queue,
                                                     std::shared_ptr<Scheduler> scheduler,
                                                     ReminderSink notify, std::string app_name);

// The tooltip's lines below the title, as the scheduler's state reads at each call.
std::function<std::vector<std::string>()> tray_tooltip(std::shared_ptr<Scheduler> scheduler);
// Whether the tray picture shows greyed: while either pause holds.
std::function<bool()> tray_greyed(std::shared_ptr<Scheduler> scheduler);

}  // namespace tessaloon

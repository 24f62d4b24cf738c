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

// The tray picture: every size of the icon file when one exists at icon_file, else a 64 x 64
// square of "green". Throws when the file exists but is no image.
std::vector<platform::TrayImage> load_tray_images(const std::filesystem::path& icon_file);

// The menu entries. Actions hold only the record, the queue and the scheduler. "На паузе" flips
// "paused", saves under the record's lock, wakes the scheduler and rebuilds the menu; a failed
// save throws out of the action after the flip. The timed pauses act on the scheduler alone;
// "Возобновить" shows only while one runs.
std::vector<platform::TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                                     std::shared_ptr<CommandQueue> cmd_queue,
                                                     std::shared_ptr<Scheduler> scheduler);

// The tooltip's lines below the title, as the scheduler's state reads at each call.
std::function<std::vector<std::string>()> tray_tooltip(std::shared_ptr<Scheduler> scheduler);
// Whether the tray picture shows greyed: while either pause holds.
std::function<bool()> tray_greyed(std::shared_ptr<Scheduler> scheduler);

}  // namespace tessaloon

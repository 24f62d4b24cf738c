#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/tray_icon.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "ui/command_queue.h"

namespace tessaloon {

// The tray picture: every size of the icon file when one exists at icon_file, else a 64 x 64
// square of "green". Throws when the file exists but is no image.
std::vector<platform::TrayImage> load_tray_images(const std::filesystem::path& icon_file);

// The five menu entries. Actions hold only the record, the queue and notify. The pause item flips
// "paused", saves under the record's lock and rebuilds the menu; after a failed save the flip
// stays in memory, and notify tells the user, titled app_name.
std::vector<platform::TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                                     std::shared_ptr<CommandQueue> cmd_queue,
                                                     ReminderSink notify, std::string app_name);

}  // namespace tessaloon

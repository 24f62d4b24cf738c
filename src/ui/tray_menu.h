#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/tray_icon.h"
#include "settings/config.h"
#include "ui/command_queue.h"

namespace tessaloon {

// The tray picture: every size of the icon file when one exists at icon_file, else a 64 x 64
// square of "green". Throws when the file exists but is no image.
std::vector<platform::TrayImage> load_tray_images(const std::filesystem::path& icon_file);

// The five menu entries. Actions hold only the record and the queue. The pause item flips
// "paused", saves under the record's lock and rebuilds the menu; a failed save throws out of the
// action after the flip.
std::vector<platform::TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                                     std::shared_ptr<CommandQueue> cmd_queue);

}  // namespace tessaloon

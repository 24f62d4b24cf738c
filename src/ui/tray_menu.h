#pragma once

#include <memory>
#include <vector>

#include <QImage>

#include "command_queue.h"
#include "platform/tray_icon.h"
#include "settings/config.h"

namespace tessaloon {

// The tray picture: every size of the icon file when one exists at icon_file, else a 64 x 64
// square of "green". Throws when the file exists but is no image.
std::vector<platform::TrayImage> load_tray_images(const std::filesystem::path& icon_file);

// The five menu entries. Actions touch only what they share: the record and the queue.
std::vector<platform::TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig> cfg,
                                                     std::shared_ptr<CommandQueue> cmd_queue);

}  // namespace tessaloon

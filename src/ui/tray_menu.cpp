// Placeholder until the tray menu lands.
#include "ui/tray_menu.h"

#include "app.h"
#include "paths.h"

namespace tessaloon {

std::vector<platform::TrayImage> load_tray_images(const std::filesystem::path&) {
  return {};
}

std::vector<platform::TrayMenuEntry> build_tray_menu(std::shared_ptr<SharedConfig>,
                                                     std::shared_ptr<CommandQueue> cmd_queue) {
  platform::TrayMenuEntry exit_entry;
  exit_entry.label = "Выход";
  exit_entry.action = [cmd_queue](platform::TrayIcon&) { cmd_queue->post({"exit", ""}); };
  return {exit_entry};
}

std::shared_ptr<platform::TrayIcon> App::_build_tray_icon() {
  return platform::make_tray_icon({std::string(APP_ID), load_tray_images(ICON_PATH()),
                                   std::string(APP_NAME), build_tray_menu(cfg, cmd_queue)});
}

}  // namespace tessaloon

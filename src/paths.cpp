#include "paths.h"

#include <atomic>

#include "platform/system.h"

namespace tessaloon {

namespace {

struct Locations {
  std::filesystem::path config_path;
  std::filesystem::path icon_path;
  // Replaced sets stay alive and reachable: a reader on another thread may still hold one.
  const Locations* previous = nullptr;
};

// Replaced whole by init_locations and never freed, so a reader never sees a destroyed path.
std::atomic<const Locations*> current_locations{nullptr};

const Locations& locations() {
  static const Locations* const unset = new Locations{};
  const Locations* current = current_locations.load();
  return current != nullptr ? *current : *unset;
}

}  // namespace

std::filesystem::path get_config_dir() {
  std::filesystem::path base = platform::environment_path("APPDATA");
  if (base.empty()) {
    base = platform::home_dir();
  }
  std::filesystem::path dir = base / std::filesystem::path(APP_NAME);
  std::filesystem::create_directories(dir);
  if (!std::filesystem::is_directory(dir)) {
    throw std::filesystem::filesystem_error("cannot create the settings folder", dir,
                                            std::make_error_code(std::errc::not_a_directory));
  }
  return dir;
}

std::filesystem::path resource_path(const std::filesystem::path& relative_path) {
  return platform::executable_path().parent_path() / relative_path;
}

void init_locations() {
  const auto* fresh = new Locations{get_config_dir() / "config.json",
                                    resource_path(std::filesystem::path("assets") / "icon.ico"),
                                    current_locations.load()};
  current_locations.store(fresh);
}

const std::filesystem::path& CONFIG_PATH() {
  return locations().config_path;
}

const std::filesystem::path& ICON_PATH() {
  return locations().icon_path;
}

}  // namespace tessaloon

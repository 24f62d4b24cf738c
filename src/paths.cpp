/*
 * Finds the settings folder from the environment and the data folder from the executable's place;
 * find_locations joins the two, making the settings folder before it looks for the icon.
 */
#include "paths.h"
#include "identity.h"

#include "platform/system.h"

namespace tessaloon {

std::filesystem::path settings_dir_path() {
  std::filesystem::path base = platform::environment_path("APPDATA");
  if (base.empty()) {
    base = platform::home_dir();
  }
  return base / std::filesystem::path(APP_NAME);
}

std::filesystem::path get_config_dir() {
  std::filesystem::path dir = settings_dir_path();
  std::error_code failure;
  std::filesystem::create_directories(dir, failure);
  // Success has to mean that a directory is there, so anything else under that name ends in the
  // same exception as a failed creation.
  if (!failure && !std::filesystem::is_directory(dir, failure)) {
    failure = std::make_error_code(std::errc::not_a_directory);
  }
  if (failure) {
    throw SettingsFolderError("cannot create the settings folder", dir, failure);
  }
  return dir;
}

std::filesystem::path data_dir(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  std::filesystem::path installed = folder.parent_path() / "share" / "tessaloon";
  // Left unread: a folder that cannot be examined counts as absent. For /opt/t/bin/app the choice
  // is /opt/t/share/tessaloon, else /opt/t/bin.
  std::error_code unknown;
  return std::filesystem::is_directory(installed, unknown) ? installed : folder;
}

std::filesystem::path resource_path(const std::filesystem::path& relative_path) {
  return data_dir(platform::executable_path()) / relative_path;
}

Locations find_locations() {
  return {get_config_dir() / CONFIG_FILE_NAME,
          resource_path(std::filesystem::path("assets") / "icon.ico")};
}

}  // namespace tessaloon

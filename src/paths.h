#pragma once

#include <filesystem>
#include <string_view>

namespace tessaloon {

// Where the settings folder lies, without making it: APPDATA (or the home folder when it is unset
// or empty) joined with APP_NAME.
std::filesystem::path settings_dir_path();

// The settings folder could not be made: path1() is the folder, code() the system's reason.
class SettingsFolderError : public std::filesystem::filesystem_error {
 public:
  using std::filesystem::filesystem_error::filesystem_error;
};

// The settings folder: APPDATA (or the home folder when it is unset or empty) joined with
// APP_NAME, created with its parents. Throws SettingsFolderError when something is in the way or
// the system refuses.
std::filesystem::path get_config_dir();

// The folder of the program's data: <folder of executable>/../share/tessaloon where that folder
// exists (an installed tree, wherever it lies), else the executable's own folder (a build tree,
// Windows).
std::filesystem::path data_dir(const std::filesystem::path& executable);

// The data folder of the running executable joined with relative_path.
std::filesystem::path resource_path(const std::filesystem::path& relative_path);

// Where a run's files lie.
struct Locations {
  std::filesystem::path config_file;
  std::filesystem::path icon_file;
};

// The settings file, in the settings folder.
inline constexpr std::string_view CONFIG_FILE_NAME = "config.json";
// The history's file, in the settings folder.
inline constexpr std::string_view HISTORY_FILE_NAME = "history.sqlite3";

// Works out the locations (creating the settings folder); throws what get_config_dir throws.
Locations find_locations();

}  // namespace tessaloon

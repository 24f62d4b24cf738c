#pragma once

#include <filesystem>

#include "paths.h"
#include "support/files.h"

namespace tessaloon::test {

// A run's locations in a fresh folder of its own: the settings folder made, as at start-up, and
// no icon file.
class TempSettings {
 public:
  TempSettings() : _locations{_dir / "Tessaloon" / "config.json", _dir / "assets" / "icon.ico"} {
    std::filesystem::create_directories(_locations.config_file.parent_path());
  }
  const std::filesystem::path& dir() const { return _dir.path(); }
  const Locations& locations() const { return _locations; }
  const std::filesystem::path& config_file() const { return _locations.config_file; }

 private:
  test::TempDir _dir;
  Locations _locations;
};

}  // namespace tessaloon::test

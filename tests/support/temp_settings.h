#pragma once

#include <filesystem>

#include "first_run.h"
#include "paths.h"
#include "support/files.h"

namespace tessaloon::test {

// A run's locations in a fresh folder of its own: the settings folder made, as at start-up, with
// the first-run hint's marker (so a run shows only what the test makes it show), and no icon file.
class TempSettings {
 public:
  TempSettings() : _locations{_dir / "Tessaloon" / "config.json", _dir / "assets" / "icon.ico"} {
    std::filesystem::create_directories(_locations.config_file.parent_path());
    write_bytes(_locations.config_file.parent_path() / FIRST_RUN_MARKER_NAME, "");
  }
  const std::filesystem::path& dir() const { return _dir.path(); }
  const Locations& locations() const { return _locations; }
  const std::filesystem::path& config_file() const { return _locations.config_file; }

 private:
  test::TempDir _dir;
  Locations _locations;
};

}  // namespace tessaloon::test

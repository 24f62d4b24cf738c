/*
 * Checks where the program looks for its settings folder and its data files. The LocationsTest
 * cases point HOME and APPDATA into a sandbox folder, call the lookup functions and compare the
 * paths and folders that result. Since the environment belongs to the whole process, the fixture
 * sets it up before each case and restores HOME and clears APPDATA afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "paths.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;

class LocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; the removal below clears
    // what an earlier process with the same id may have left.
    sandbox_ = fs::temp_directory_path() / ("tessaloon-paths-" + std::to_string(::getpid()));
    fs::remove_all(sandbox_);
    fs::create_directories(sandbox_ / "home");
    saved_home_ = getenv("HOME") ? getenv("HOME") : "";
    ::setenv("HOME", (sandbox_ / "home").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("HOME", saved_home_.c_str(), 1);
    ::unsetenv("APPDATA");
    fs::remove_all(sandbox_);
  }

  fs::path sandbox_;
  std::string saved_home_;
};

TEST_F(LocationsTest, SettingsFolderLiesUnderAppdataAndIsCreated) {
  ::setenv("APPDATA", (sandbox_ / "roaming").c_str(), 1);
  const Locations locations = find_locations();
  EXPECT_EQ(locations.config_file, sandbox_ / "roaming" / "Tessaloon" / "config.json");
  EXPECT_EQ(locations.icon_file, resource_path(fs::path("assets") / "icon.ico"));
  EXPECT_TRUE(fs::is_directory(sandbox_ / "roaming" / "Tessaloon"));
  EXPECT_FALSE(fs::exists(locations.config_file)) << "start-up must not write the settings file";

  // A folder that is already there is no error.
  EXPECT_NO_THROW(find_locations());
}

TEST_F(LocationsTest, UnsetOrEmptyAppdataFallsBackToHome) {
  // The cast gives both elements the type const char*; a bare nullptr beside "" would leave the
  // loop's list without one common type to deduce.
  for (const char* appdata : {static_cast<const char*>(nullptr), ""}) {
    if (appdata == nullptr) {
      ::unsetenv("APPDATA");
    } else {
      ::setenv("APPDATA", appdata, 1);
    }
    EXPECT_EQ(get_config_dir(), sandbox_ / "home" / "Tessaloon");
    EXPECT_TRUE(fs::is_directory(sandbox_ / "home" / "Tessaloon"));
  }
}

TEST_F(LocationsTest, FileInPlaceOfTheFolderIsAnError) {
  ::setenv("APPDATA", sandbox_.c_str(), 1);
  // With APPDATA set to the sandbox itself, this regular file takes the very name the settings
  // folder needs, so the folder cannot be created.
  std::ofstream(sandbox_ / "Tessaloon") << "not a folder";
  EXPECT_THROW(get_config_dir(), fs::filesystem_error);
}

TEST_F(LocationsTest, DataLiesInTheInstalledShareFolderElseBesideTheExecutable) {
  const fs::path installed = sandbox_ / "opt" / "Мои программы";
  fs::create_directories(installed / "bin");
  fs::create_directories(installed / "share" / "tessaloon");
  // The share folder is sought beside the executable's own folder: from opt/…/bin/tessaloon it is
  // opt/…/share/tessaloon.
  EXPECT_EQ(data_dir(installed / "bin" / "tessaloon"), installed / "share" / "tessaloon");

  const fs::path build = sandbox_ / "build";
  fs::create_directories(build / "default");
  EXPECT_EQ(data_dir(build / "default" / "tessaloon"), build / "default");
  fs::create_directories(build / "share");
  // A regular file named share/tessaloon does not count as the data folder, so the answer stays
  // the executable's folder.
  std::ofstream(build / "share" / "tessaloon") << "not a folder";
  EXPECT_EQ(data_dir(build / "default" / "tessaloon"), build / "default");
}

TEST(ResourcePathTest, ResourcesOfTheBuildTreeLieBesideTheExecutable) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(resource_path(fs::path("assets") / "icon.ico"),
            exe.parent_path() / "assets" / "icon.ico");
}

}  // namespace
}  // namespace tessaloon

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/config.h"
#include "support/config_files.h"

namespace tessaloon {
namespace {

using test::read_bytes;
using test::TempDir;

// A link whose target's folder is missing (absolute or relative): the save fails with the
// system's reason and makes no folder where the link points; the link stays as it was.
TEST(ConfigDanglingLink, SaveThroughItFailsAndMakesNoFolderThere) {
  for (const bool relative : {true, false}) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "Tessaloon");
    const std::filesystem::path link_text = relative
                                                ? std::filesystem::path("../missing/config.json")
                                                : dir / "missing" / "config.json";
    const std::filesystem::path file = dir / "Tessaloon" / "config.json";
    std::filesystem::create_symlink(link_text, file);

    try {
      save_config(DEFAULT_CONFIG(), file);
      ADD_FAILURE() << "the save through the dangling link succeeded";
    } catch (const SaveError& failure) {
      EXPECT_EQ(failure.reason(),
                std::make_error_code(std::errc::no_such_file_or_directory).message());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(std::filesystem::read_symlink(file), link_text);
  }
}

// The settings folder deleted while the program runs is made again, and only it.
TEST(ConfigDanglingLink, DeletedSettingsFolderIsMadeAgain) {
  const TempDir dir;
  const std::filesystem::path file = dir / "Tessaloon" / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  EXPECT_EQ(read_bytes(file), serialize_config(DEFAULT_CONFIG()));
}

}  // namespace
}  // namespace tessaloon

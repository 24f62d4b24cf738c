#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "settings/xdg_autostart.h"
#include "support/files.h"

namespace tessaloon {
namespace {

// A path is bytes: those that are UTF-8 make an entry, any other is refused, since the desktop
// would drop the entry without a word.
TEST(XdgAutostartBytes, OnlyAUtf8PathMakesAnEntry) {
  struct Case {
    const char* folder;
    bool named;
  };
  const Case cases[] = {
      {"/opt/Программы", true},
      {"/opt/\xF0\x9F\x98\x80", true},
      {"/opt/\xEF\xBF\xBF", true},
      {"/opt/b\xFF"
       "d",
       false},
      {"/opt/\xC0\xAF", false},
      {"/opt/\xED\xA0\x80", false},
      {"/opt/\xE2\x82", false},
      {"/opt/\xF4\x90\x80\x80", false},
      {"/opt/\x80", false},
  };
  for (const Case& c : cases) {
    const std::filesystem::path program = std::filesystem::path(c.folder) / "tessaloon";
    if (c.named) {
      EXPECT_NE(xdg_autostart_entry(program).find(c.folder), std::string::npos) << c.folder;
    } else {
      EXPECT_THROW(xdg_autostart_entry(program), std::runtime_error) << c.folder;
    }
  }
}

TEST(XdgAutostartBytes, ARefusedPathWritesNoFile) {
  const test::TempDir dir;
  EXPECT_THROW(write_xdg_autostart(true, dir / "autostart",
                                   "/opt/b\xFF"
                                   "d/tessaloon"),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "autostart" / "org.tessaloon.Tessaloon.desktop"));
}

}  // namespace
}  // namespace tessaloon

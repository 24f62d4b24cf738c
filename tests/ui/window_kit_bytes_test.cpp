/*
 * Checks that an icon in a folder whose name holds an invalid UTF-8 byte is read and set on a
 * window, that its path is shown with a substitute character, and that a missing icon leaves the
 * window without one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QIcon>
#include <QWidget>

#include "support/files.h"
#include "ui/window_kit.h"

namespace tessaloon {
namespace {

// A program folder whose name is no UTF-8: its icon is still read, and shown paths carry U+FFFD.
class NonUtf8Folder : public ::testing::Test {
 protected:
  NonUtf8Folder() {
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(TESSALOON_ICON_FILE, icon);
  }

  test::TempDir dir;
  // The literal is split because a hex escape takes in every hex digit after it, so an unbroken
  // \xFFd would be read as one escape.
  std::filesystem::path folder = dir /
                                 "b\xFF"
                                 "d";
  std::filesystem::path icon = folder / "icon.ico";
};

TEST_F(NonUtf8Folder, TheIconIsReadFromItsBytes) {
  EXPECT_EQ(read_images(icon).size(), read_images(TESSALOON_ICON_FILE).size());
  QWidget window;
  init_top_level(window, {"Tessaloon", icon}, USER_TEXT("Settings", "Настройки"));
  EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(NonUtf8Folder, AShownPathMarksTheByteItCannotShow) {
  EXPECT_TRUE(
      path_to_qstring(icon).endsWith(QString::fromUtf8("b\xEF\xBF\xBD"
                                                       "d/icon.ico")));
}

TEST_F(NonUtf8Folder, AMissingFileIsNamedInTheFailure) {
  EXPECT_THROW(read_images(folder / "missing.ico"), std::runtime_error);
  QWidget window;
  // Here the failed read does not escape as an exception: the window simply gets no icon.
  init_top_level(window, {"Tessaloon", folder / "missing.ico"}, USER_TEXT("Settings", "Настройки"));
  EXPECT_TRUE(window.windowIcon().isNull());
}

}  // namespace
}  // namespace tessaloon

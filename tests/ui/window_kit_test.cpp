#include <gtest/gtest.h>

#include <QIcon>
#include <QWidget>

#include "ui/window_kit.h"

namespace tessaloon {
namespace {

// Each window given an icon of its own would leave its pictures in the toolkit's pixmap cache.
TEST(WindowIcon, EveryWindowOfTheProgramShowsTheOneIconReadOnce) {
  const WindowIdentity identity{"Tessaloon", TESSALOON_ICON_FILE};
  const WindowIdentity copied = identity;
  QWidget first;
  QWidget second;
  init_top_level(first, identity, USER_TEXT("Settings", "Настройки"));
  init_top_level(second, copied, USER_TEXT("Library", "Библиотека упражнений"));
  ASSERT_FALSE(first.windowIcon().isNull());
  EXPECT_EQ(first.windowIcon().cacheKey(), second.windowIcon().cacheKey());
  EXPECT_EQ(first.windowIcon().availableSizes().size(), read_images(TESSALOON_ICON_FILE).size());
}

}  // namespace
}  // namespace tessaloon

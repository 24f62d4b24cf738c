/*
 * Builds the library window afresh for each test and checks its title, texts, fonts, geometry and
 * scrolling, the texts against the catalog itself. The fixture finds the scroll area and its
 * content by type, and the tests mostly measure labels in the content's coordinates. Layout is
 * settled by delivering posted layout requests instead of running the event loop, so a change of
 * size has to be followed by finish_layout before geometry is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "reminders/categories.h"
#include "support/emoji_lead.h"
#include "ui/library_window.h"

namespace tessaloon {
namespace {

class LibraryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = create_library_window({"Tessaloon", TESSALOON_ICON_FILE});
    window->show();
    finish_layout();
    area = window->findChild<QScrollArea*>();
    // A failed assertion in SetUp keeps the test body from running, so the tests use area and
    // content without checking for null.
    ASSERT_NE(area, nullptr);
    content = area->widget();
    ASSERT_NE(content, nullptr);
  }
  // The window deletes itself when closed, which sets the QPointer to null; deleting null then
  // does nothing.
  void TearDown() override { delete window.data(); }

  // Lays the window out without painting it: the toolkit paints the scroll bar on threads of
  // its own, out of sight of the thread sanitizer.
  static void finish_layout() { QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

  void resize_window(int width, int height) {
    window->resize(width, height);
    finish_layout();
  }

  // The content's labels, top to bottom.
  std::vector<QLabel*> labels() const {
    QList<QLabel*> found = content->findChildren<QLabel*>();
    std::vector<QLabel*> ordered(found.begin(), found.end());
    // findChildren follows the object tree, not the screen. mapTo gives a y that is comparable for
    // labels in nested widgets too, and labels at the same height keep their tree order.
    std::stable_sort(ordered.begin(), ordered.end(), [this](QLabel* a, QLabel* b) {
      return a->mapTo(content, QPoint(0, 0)).y() < b->mapTo(content, QPoint(0, 0)).y();
    });
    return ordered;
  }

  QPointer<QWidget> window;
  QScrollArea* area = nullptr;
  QWidget* content = nullptr;
};

TEST_F(LibraryWindowTest, OpensTitledAtItsSizeAndFreelyResizable) {
  EXPECT_EQ(window->windowTitle().toStdString(), "Tessaloon — Библиотека упражнений");
  EXPECT_EQ(window->size(), QSize(480, 560));
  // These two limits are Qt's defaults, so they hold only while nothing restricts the window's
  // size.
  EXPECT_EQ(window->minimumSize(), QSize(0, 0));
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(LibraryWindowTest, ShowsEveryCategoryAndItemInCatalogOrder) {
  std::vector<std::string> expected;
  for (const Category& category : CATEGORIES) {
    expected.push_back(emoji_lead(category.icon, "  ") + category.heading.source);
    for (const Exercise& item : category.items) {
      expected.push_back(emoji_lead(item.emoji, " ") + item.name.source);
      expected.push_back(item.desc.source);
    }
  }
  std::vector<std::string> shown;
  for (const QLabel* label : labels()) {
    shown.push_back(label->text().toStdString());
  }
  EXPECT_EQ(shown, expected);
  // The loop above takes its expectations from the catalog, so a shortened catalog would still
  // match. The count pins it down: 4 headings plus a name and a description for each of 19 items
  // make 42 labels. It is an ASSERT because the lines below index into shown.
  ASSERT_EQ(shown.size(), 4u + 2u * 19u) << "four headings and the 19 items";
  EXPECT_EQ(shown[0], emoji_lead("🏃", "  ") + "Разминка");
  EXPECT_EQ(shown[1], emoji_lead("🙆", " ") + "Наклоны головы");
}

TEST_F(LibraryWindowTest, HeadingsNamesAndDescriptionsHaveTheirFonts) {
  struct Look {
    int point_size;
    bool bold;
  };
  const std::vector<QLabel*> shown = labels();
  // In catalog order the first three labels are a heading, an item's name and its description, one
  // of each look.
  ASSERT_GE(shown.size(), 3u);
  const std::vector<std::pair<QLabel*, Look>> cases = {
      {shown[0], {12, true}}, {shown[1], {10, true}}, {shown[2], {9, false}}};
  for (const auto& [label, look] : cases) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_EQ(label->font().family().toStdString(), "Segoe UI");
    EXPECT_EQ(label->font().pointSize(), look.point_size);
    EXPECT_EQ(label->font().bold(), look.bold);
  }
  EXPECT_EQ(shown[0]->mapTo(content, QPoint(0, 0)), QPoint(10, 14));
  EXPECT_EQ(shown[1]->mapTo(content, QPoint(0, 0)).x(), 16);
  EXPECT_TRUE(shown[2]->wordWrap());
}

TEST_F(LibraryWindowTest, DescriptionsWrapAtTheirFullWidthAndNothingOverlaps) {
  const std::vector<QLabel*> shown = labels();
  int widest = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(shown[i]->text().toStdString());
    EXPECT_LE(shown[i]->width(), 420);
    // A label lower than its wrapped text needs at its present width would cut the text off.
    EXPECT_GE(shown[i]->height(), shown[i]->heightForWidth(shown[i]->width()));
    widest = std::max(widest, shown[i]->width());
    if (i > 0) {
      EXPECT_LE(shown[i - 1]->geometry().bottom(), shown[i]->mapTo(content, QPoint(0, 0)).y());
    }
  }
  // The upper bound alone would also pass if text wrapped far too early. 420 * 3 / 4 is 315, so at
  // least one label has to be wider than that.
  EXPECT_GT(widest, 420 * 3 / 4) << "long descriptions use the whole wrapping width";
  // Leaves 16 pixels on either side: a label 420 wide needs content at least 452 wide.
  EXPECT_LE(widest + 2 * 16, content->width());
}

TEST_F(LibraryWindowTest, ContentKeepsItsNaturalWidthAtTheTopLeftWithoutAHorizontalBar) {
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(area->widgetResizable());
  // Taken before any resizing, as the size that every window below must leave unchanged.
  const QSize natural = content->size();
  EXPECT_EQ(natural.width(), content->sizeHint().width());

  // Wider than the content, then small both ways, then very tall. The tall one has to come last,
  // because the check after the loop reads the scroll bar it leaves behind.
  for (const QSize& window_size : {QSize(1000, 560), QSize(200, 300), QSize(480, 3000)}) {
    SCOPED_TRACE(window_size.width());
    resize_window(window_size.width(), window_size.height());
    EXPECT_EQ(content->size(), natural);
    EXPECT_EQ(content->pos(), QPoint(0, 0));
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  }
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "a tall window has nothing to scroll";
}

TEST_F(LibraryWindowTest, StartsAtTheTopAndTheWheelScrolls) {
  QScrollBar* bar = area->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  ASSERT_GT(bar->maximum(), 0) << "the catalog is taller than the window";

  const QPointF inside(100, 100);
  // An angle of -120 is one notch of a common wheel, turned towards the user, which scrolls down.
  // sendEvent delivers it before returning, so the bar can be read right after.
  QWheelEvent wheel(inside, area->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(area->viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);
}

}  // namespace
}  // namespace tessaloon

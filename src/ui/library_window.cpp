/*
 * Builds a scrolling window that lists the categories, each heading followed by its items. The
 * whole content is laid out once at its natural size and then placed in a scroll area with a
 * vertical bar only. The widgets end up in Qt's parent chain under the window, which frees them
 * when it is deleted.
 */
#include "ui/library_window.h"

#include <string>

#include <QLabel>
#include <QScrollArea>

#include "reminders/categories.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

constexpr int DESCRIPTION_WRAP_WIDTH = 420;

QWidget* build_item(const Exercise& item) {
  auto* block = new QWidget();
  QBoxLayout* stack = new_box(QBoxLayout::TopToBottom, block, QMargins(16, 4, 16, 4));
  stack->addWidget(
      new_label(to_qstring(item.emoji) + " " + translated(item.name), segoe_ui(10, true)), 0,
      Qt::AlignLeft);
  QLabel* description = new_label(translated(item.desc), segoe_ui(9, false));
  // The wrap width plus the side margins of 16 makes 452, which leaves 28 of the window's initial
  // width of 480 for the vertical bar. There is no horizontal bar to reach anything wider.
  wrap_at(*description, DESCRIPTION_WRAP_WIDTH);
  stack->addWidget(description, 0, Qt::AlignLeft);
  return block;
}

// Every category with all of its items; keeps its natural size.
QWidget* build_content() {
  auto* content = new QWidget();
  QBoxLayout* column = new_box(QBoxLayout::TopToBottom, content);
  for (const Category& category : CATEGORIES) {
    QLabel* heading = new_label(to_qstring(category.icon) + "  " + translated(category.heading),
                                segoe_ui(12, true));
    add_with_margins(*column, heading, QMargins(10, 14, 10, 4), Placement::left);
    for (const Exercise& item : category.items) {
      column->addWidget(build_item(item));
    }
  }
  // The scroll area is told not to resize its content, so the size set here is the one that stays.
  content->resize(content->sizeHint());
  return content;
}

}  // namespace

QWidget* create_library_window(const WindowIdentity& identity) {
  auto* window = new QWidget(nullptr, Qt::Window);
  init_top_level(*window, identity, USER_TEXT("Library", "Библиотека упражнений"));
  window->resize(480, 560);

  auto* frame = new QScrollArea();
  frame->setFrameShape(QFrame::NoFrame);
  frame->setWidgetResizable(false);
  frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  frame->setWidget(build_content());

  QBoxLayout* layout = new_box(QBoxLayout::TopToBottom, window);
  // No lower limit either: the window may be made as small as the window system allows.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(frame);
  return window;
}

}  // namespace tessaloon

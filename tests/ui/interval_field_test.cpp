/*
 * Checks how the interval spin box treats typed text and arrow keys by sending it events directly.
 * Stepping must land within 1 to 240 whatever the field held, while text that is merely typed must
 * stay as it is, even when it is no number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "ui/interval_field.h"

namespace tessaloon {
namespace {

// sendEvent delivers at once, so the result can be read without running an event loop.
void press(IntervalSpinBox& box, Qt::Key key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&box, &event);
}

TEST(IntervalSpinBox, StepsWithinItsRangeAndKeepsAnyTypedText) {
  IntervalSpinBox box(1, 240, 5);
  struct Case {
    std::string start;
    std::vector<Qt::Key> keys;
    std::string expected;
  };
  // Results are clamped after the step: 500 down gives 240, and text that is no number goes to 1.
  const std::vector<Case> cases = {
      {"239", {Qt::Key_Up}, "240"},
      {"239", {Qt::Key_Up, Qt::Key_Up}, "240"},
      {"2", {Qt::Key_Down, Qt::Key_Down}, "1"},
      {"500", {Qt::Key_Down}, "240"},
      {"12.7", {Qt::Key_Up}, "13"},
      {"-9223372036854775808", {Qt::Key_Up}, "1"},
      {"abc", {Qt::Key_Up}, "1"},
  };
  for (const Case& c : cases) {
    box.set_field_text(QString::fromStdString(c.start));
    for (const Qt::Key key : c.keys) {
      press(box, key);
    }
    EXPECT_EQ(box.field_text().toStdString(), c.expected) << "from " << c.start;
  }
  // The largest signed 64-bit value: a plain addition of 1 would overflow before any clamping.
  box.set_field_text("9223372036854775807");
  box.stepBy(1);
  EXPECT_EQ(box.field_text().toStdString(), "240");
}

TEST(IntervalSpinBox, LeavingTheFieldOrPressingEnterKeepsWhatWasTyped) {
  IntervalSpinBox box(1, 240, 5);
  for (const QString& typed : {QString("12,5"), QString(""), QString("abc")}) {
    box.set_field_text(typed);
    press(box, Qt::Key_Return);
    QFocusEvent focus_out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &focus_out);
    EXPECT_EQ(box.field_text().toStdString(), typed.toStdString());
  }
}

}  // namespace
}  // namespace tessaloon

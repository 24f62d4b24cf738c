#include <gtest/gtest.h>

#include <windows.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "reminders/reminder.h"
#include "ui/reminder_window.h"

namespace tessaloon {
namespace {

// The reminder window as Windows sees it: a topmost tool window, which the taskbar leaves out,
// shown while another window of the program has the focus, which keeps it.
TEST(ReminderWindowOnWindows, IsATopmostToolWindowShownWithoutTakingTheFocus) {
  QWidget editor;
  auto* field = new QLineEdit(&editor);
  editor.show();
  editor.activateWindow();
  field->setFocus();
  QApplication::processEvents();
  const HWND typed_in = GetForegroundWindow();
  ASSERT_EQ(typed_in, reinterpret_cast<HWND>(editor.winId()));

  QPointer<ReminderWindow> window =
      new ReminderWindow({"Tessaloon", TESSALOON_ICON_FILE}, {}, steady_seconds);
  window->add(make_reminder(CategoryId::eye, 0, as_written));
  QApplication::processEvents();
  const auto shown = reinterpret_cast<HWND>(window->winId());
  ASSERT_TRUE(IsWindowVisible(shown));
  const LONG_PTR extended = GetWindowLongPtrW(shown, GWL_EXSTYLE);
  EXPECT_TRUE(extended & WS_EX_TOOLWINDOW) << "a taskbar button";
  EXPECT_FALSE(extended & WS_EX_APPWINDOW) << "a taskbar button";
  EXPECT_TRUE(extended & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(shown, GWL_STYLE) & WS_CAPTION) << "a frame of the system's";
  EXPECT_EQ(GetForegroundWindow(), typed_in);
  EXPECT_EQ(QApplication::focusWidget(), field);
  delete window.data();
}

}  // namespace
}  // namespace tessaloon

// On the system's own platform, not offscreen, so that the window is a real one.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "windows");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

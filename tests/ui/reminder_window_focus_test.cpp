#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <QApplication>
#include <QLineEdit>

#include "reminders/reminder.h"
#include "support/qt_runtime_dir.h"
#include "support/x_server.h"
#include "ui/reminder_window.h"

namespace tessaloon {
namespace {

// Runs the event loop until done holds, for at most a few seconds.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// What the person types in keeps its focus when the reminder window appears over it, under a
// window manager that gives new windows the focus unless they ask it not to.
TEST(ReminderWindowFocus, TheFocusedFieldOfAnotherWindowKeepsTheFocusAndTheTypedText) {
  QWidget editor;
  auto* field = new QLineEdit(&editor);
  editor.resize(200, 60);
  editor.show();
  editor.activateWindow();
  ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == field; }));

  auto* window = new ReminderWindow({"Tessaloon", TESSALOON_ICON_FILE}, {}, steady_seconds);
  Reminder reminder = make_reminder(CategoryId::eye, 0, as_written);
  window->add(reminder);
  ASSERT_TRUE(eventually([&] { return window->isVisible(); }));
  std::system("xdotool type --delay 20 abc");
  EXPECT_TRUE(eventually([&] { return field->text() == QStringLiteral("abc"); }))
      << field->text().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(QApplication::activeWindow(), &editor);
  delete window;
}

}  // namespace
}  // namespace tessaloon

// Its own X server and window manager, and the application on them.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tessaloon::test::use_own_runtime_dir();
  const tessaloon::test::PrivateX x;
  const pid_t manager = fork();
  if (manager == 0) {
    execlp("xfwm4", "xfwm4", "--compositor=off", "--sm-client-disable",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The manager is at work once it names itself on the root window.
  for (int tries = 0; tries < 100 && std::system("xprop -root _NET_SUPPORTING_WM_CHECK | "
                                                 "grep -q 'window id'") != 0;
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  int status = 0;
  {
    QApplication application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  kill(manager, SIGTERM);
  waitpid(manager, nullptr, 0);
  return status;
}

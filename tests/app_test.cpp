/*
 * Drives a whole App through its command queue and checks its windows, its shutdown and what stays
 * queued. Tests serve the queue by one direct poll, by running the event loop until exit, or by
 * both in turn. Every test gets a new App and an emptied temporary folder; a null root is the sign
 * that the program has shut down.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "app.h"
#include "paths.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;

// Makes shutdown meet an exception from the tray; the other calls do nothing.
class FailingStopTray : public platform::TrayIcon {
 public:
  void run() override {}
  void update_menu() override {}
  void update_status() override {}
  void stop() override { throw std::runtime_error("the tray host is gone"); }
};

class AppTest : public ::testing::Test {
 protected:
  // The order matters: APPDATA points at the emptied folder before init_locations runs, and App is
  // created after both. The process id in the name keeps test processes running side by side
  // apart.
  void SetUp() override {
    appdata_ = fs::temp_directory_path() / ("tessaloon-app-" + std::to_string(::getpid()));
    fs::remove_all(appdata_);
    ::setenv("APPDATA", appdata_.c_str(), 1);
    init_locations();
    app_ = std::make_unique<App>();
  }
  void TearDown() override {
    // A test that ran to exit has cleared root already; the others are shut down here, before App
    // and its folder go.
    if (app_->root) {
      app_->_do_exit();
    }
    app_.reset();
    fs::remove_all(appdata_);
  }

  void post(const char* command) { app_->cmd_queue->post({command, ""}); }

  // Runs the event loop until the program shuts down, failing after a generous limit.
  void run_to_exit() {
    // Quitting the loop lets a hung test fail and the next ones run. As a local, the timer dies on
    // return and cannot fire in a later test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not shut down";
      QCoreApplication::quit();
    });
    watchdog.start(5000);
    app_->run();
  }

  fs::path appdata_;
  std::unique_ptr<App> app_;
};

TEST_F(AppTest, OnePollServesEveryQueuedCommandInOrder) {
  post("open_library");
  post("open_settings");
  // Placed between known commands to show that an unknown one neither ends the poll nor stays in
  // the queue.
  post("no_such_command");
  post("open_library");
  app_->_poll_queue();

  ASSERT_TRUE(app_->settings_win);
  ASSERT_TRUE(app_->library_win);
  EXPECT_TRUE(app_->settings_win->isVisible());
  EXPECT_TRUE(app_->library_win->isVisible());
  EXPECT_FALSE(app_->cmd_queue->try_take().has_value());
}

TEST_F(AppTest, SecondOpenReusesTheWindowAndRestoresIt) {
  post("open_settings");
  app_->_poll_queue();
  // Becomes null if the window is deleted, so a replacement window could not pass the comparison
  // below.
  QPointer<QWidget> first = app_->settings_win;
  first->showMinimized();

  post("open_settings");
  app_->_poll_queue();
  EXPECT_EQ(app_->settings_win, first);
  EXPECT_FALSE(first->isMinimized());
}

TEST_F(AppTest, ClosedWindowCountsAsAbsentAndClosingItKeepsTheProgramRunning) {
  post("open_library");
  app_->_poll_queue();
  app_->library_win->close();
  QCoreApplication::processEvents();
  // Deferred deletions are not carried out by processEvents outside a running loop, so they are
  // sent explicitly; until then the closed window still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(app_->library_win);
  EXPECT_TRUE(app_->root);

  post("open_library");
  app_->_poll_queue();
  EXPECT_TRUE(app_->library_win);
}

TEST_F(AppTest, ExitShutsDownAndLeavesLaterCommandsUnserved) {
  post("open_library");
  post("exit");
  post("open_settings");
  run_to_exit();

  EXPECT_FALSE(app_->root);
  EXPECT_FALSE(app_->library_win) << "windows close with the root window";
  EXPECT_FALSE(app_->settings_win);
  // The first command left must be the one posted after exit, which shows that serving stopped
  // right there.
  auto left = app_->cmd_queue->try_take();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->command, "open_settings");
  EXPECT_FALSE(fs::exists(CONFIG_PATH())) << "neither start-up nor exit writes the settings";
}

TEST_F(AppTest, ExitWhileTheSaveConfirmationIsOpenEndsCleanly) {
  post("open_settings");
  app_->_poll_queue();
  QPushButton* save = nullptr;
  for (QPushButton* button : app_->settings_win->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Сохранить")) {
      save = button;
    }
  }
  ASSERT_NE(save, nullptr);
  save->click();
  // The click has returned with the dialog still open, so exit has to end the program with a modal
  // window on screen.
  ASSERT_NE(QApplication::activeModalWidget(), nullptr) << "the confirmation is open";

  post("exit");
  run_to_exit();
  EXPECT_FALSE(app_->root);
  EXPECT_FALSE(app_->settings_win);
}

TEST_F(AppTest, FailingTrayStopStillEndsTheProgram) {
  // The real tray is stopped by hand, since shutdown can no longer reach it once it is replaced.
  app_->tray_icon->stop();
  app_->tray_icon = std::make_shared<FailingStopTray>();
  post("exit");
  run_to_exit();
  EXPECT_FALSE(app_->root);
}

TEST_F(AppTest, SignalRequestIsServedAsExit) {
  App::request_exit_from_signal();
  run_to_exit();
  EXPECT_FALSE(app_->root);
}

}  // namespace
}  // namespace tessaloon

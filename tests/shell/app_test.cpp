#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "app.h"
#include "first_run.h"
#include "history/history.h"
#include "platform/local_time.h"
#include "platform/single_instance.h"
#include "reminders/categories.h"
#include "support/fake_tray.h"
#include "support/files.h"
#include "support/history_rows.h"
#include "support/qt_tsan.h"
#include "support/scoped_environment.h"
#include "support/top_level.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;

using test::FakeTray;

constexpr const char* SETTINGS = "Открыть настройки";
constexpr const char* LIBRARY = "Библиотека упражнений";
constexpr const char* STATISTICS = "Статистика";
constexpr const char* EXIT = "Выход";

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A folder used before: no first-run hint among what the tests count.
    test::write_bytes(dir_ / FIRST_RUN_MARKER_NAME, "");
    start();
  }
  void TearDown() override {
    app_.reset();
    fs::remove_all(dir_);
  }

  void start(bool failing_stop = false) {
    app_.reset();
    app_ =
        std::make_unique<App>(locations(), [this, failing_stop](platform::TrayIconSpec definition) {
          auto tray = std::make_shared<FakeTray>(std::move(definition), failing_stop);
          tray_ = tray.get();
          return tray;
        });
  }

  Locations locations() const { return {dir_ / "config.json", dir_ / "no-such-icon.ico"}; }

  void click(const char* label) { tray_->click(label); }

  static QWidget* settings_win() { return test::shown_window("Настройки"); }
  static QWidget* library_win() { return test::shown_window("Библиотека упражнений"); }

  // Runs the event loop until the program shuts down, failing after a generous limit.
  void run_to_exit() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not shut down";
      QCoreApplication::quit();
    });
    watchdog.start(5000);
    app_->run();
  }

  fs::path dir_ = fs::temp_directory_path() / ("tessaloon-app-" + std::to_string(::getpid()));
  // A save also writes the autostart entry, which must not be the user's own.
  test::ScopedEnvironment environment_{{"XDG_CONFIG_HOME"}, {{"XDG_CONFIG_HOME", dir_.string()}}};
  std::unique_ptr<App> app_;
  FakeTray* tray_ = nullptr;
};

TEST_F(AppTest, OnePollServesEveryQueuedCommandInOrder) {
  click(LIBRARY);
  click(SETTINGS);
  click(LIBRARY);
  app_->serve_pending();

  ASSERT_NE(settings_win(), nullptr);
  ASSERT_NE(library_win(), nullptr);
  EXPECT_TRUE(settings_win()->isVisible());
  EXPECT_TRUE(library_win()->isVisible());

  // Nothing is left over: a closed window stays closed at the next poll.
  delete library_win();
  app_->serve_pending();
  EXPECT_EQ(library_win(), nullptr);
}

TEST_F(AppTest, UnreadableWorkingHoursAreSaidOnceAtStartAndKeptInTheFile) {
  const std::string entry = R"({"enabled": "true", "days": [1], "from": "09:00", "to": "18:00"})";
  { std::ofstream(dir_ / "config.json") << R"({"work_hours": )" << entry << "}"; }
  testing::internal::CaptureStderr();
  start();
  click("На паузе");
  app_->serve_pending();
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = R"(Рабочие часы в config.json не прочитаны: "enabled": "true")";
  const std::size_t first = said.find(line);
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "once";
  std::ifstream file(dir_ / "config.json");
  const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(file);
  EXPECT_EQ(saved["paused"], true);
  EXPECT_EQ(saved["work_hours"], nlohmann::ordered_json::parse(entry))
      << "the pause's save writes its own key alone";
}

TEST_F(AppTest, SecondOpenReusesTheWindowAndRestoresIt) {
  for (const auto& [item, title] :
       {std::pair{SETTINGS, "Настройки"}, std::pair{STATISTICS, "Статистика"}}) {
    click(item);
    app_->serve_pending();
    QPointer<QWidget> first = test::shown_window(title);
    ASSERT_TRUE(first) << title;
    first->showMinimized();

    click(item);
    app_->serve_pending();
    EXPECT_EQ(test::shown_window(title), first) << title;
    EXPECT_FALSE(first->isMinimized()) << title;
  }
}

TEST_F(AppTest, ClosedWindowCountsAsAbsentAndClosingItKeepsTheProgramRunning) {
  click(LIBRARY);
  app_->serve_pending();
  QPointer<QWidget> first = library_win();
  ASSERT_TRUE(first);
  first->close();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_FALSE(app_->shut_down());

  click(LIBRARY);
  app_->serve_pending();
  EXPECT_NE(library_win(), nullptr);
}

TEST_F(AppTest, ExitShutsDownAndLeavesLaterCommandsUnserved) {
  click(LIBRARY);
  click(EXIT);
  click(SETTINGS);
  run_to_exit();

  EXPECT_TRUE(app_->shut_down());
  EXPECT_EQ(library_win(), nullptr) << "the windows close with the program";
  EXPECT_EQ(settings_win(), nullptr);
  EXPECT_FALSE(fs::exists(locations().config_file))
      << "neither start-up nor exit writes the settings";
}

// A window owned by another has no taskbar button or task-switcher entry of its own.
TEST_F(AppTest, EachWindowStandsOnItsOwn) {
  click(SETTINGS);
  click(LIBRARY);
  app_->serve_pending();
  for (QWidget* window : {settings_win(), library_win()}) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), nullptr) << window->windowTitle().toStdString();
    EXPECT_EQ(window->windowType(), Qt::Window) << window->windowTitle().toStdString();
  }
}

// Stands in for the claim on the settings folder: keeps what serves a later copy's request.
class HeldClaim : public platform::InstanceClaim {
 public:
  void serve_requests(std::function<std::string(const platform::InstanceRequest&)> on_request,
                      const platform::WatchReadable&) override {
    serve = std::move(on_request);
  }
  std::function<std::string(const platform::InstanceRequest&)> serve;
};

// A later copy asks for the settings, or hands over the answer to a toast that an earlier run
// showed (Windows started that copy for it): the answer is kept for the reminder it names.
TEST_F(AppTest, ALaterCopysRequestsOpenTheSettingsAndAnswerAnEarlierRunsReminder) {
  app_.reset();
  constexpr std::uint64_t EARLIER = 1'700'000'000'000'000ULL;
  const auto now = static_cast<double>(std::time(nullptr));
  {
    History earlier({dir_ / "history.sqlite3", now, platform::to_local_tm, {}});
    earlier.record_shown(EARLIER, now - 3600, "eye", "Моргание", "toast");
  }
  start();
  HeldClaim claim;
  app_->serve_later_copies(claim);
  ASSERT_TRUE(claim.serve);

  EXPECT_EQ(claim.serve(platform::ReminderAnswer{EARLIER, platform::ReminderOutcome::done}), "ok");
  EXPECT_EQ(claim.serve(platform::OpenWindow{platform::Window::settings}), "ok");
  EXPECT_EQ(claim.serve(platform::OpenWindow{platform::Window::library}), "ok");
  app_->serve_pending();
  EXPECT_NE(settings_win(), nullptr);
  EXPECT_NE(library_win(), nullptr);
  app_.reset();
  const std::vector<HistoryRow> rows = test::stored_rows(dir_ / "history.sqlite3");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].outcome, "done");
}

// The commands of a later copy act as the tray's items do and the status says what the tooltip
// says: a timed pause writes nothing, "on" sets the lasting pause (twice is still on), resume ends
// both and saves.
TEST_F(AppTest, ALaterCopysPauseResumeAndStatusActAsTheTrayDoes) {
  using namespace platform;
  HeldClaim claim;
  app_->serve_later_copies(claim);
  const auto saved_pause = [this] {
    std::ifstream file(dir_ / "config.json");
    return file ? nlohmann::ordered_json::parse(file).value("paused", false) : false;
  };
  const auto status = [&] { return nlohmann::json::parse(claim.serve(StatusQuery{true})); };
  const bool file_before = fs::exists(dir_ / "config.json");

  EXPECT_EQ(claim.serve(Pause{PauseLength::hour}), "ok");
  const std::vector<std::string> tooltip = tray_->definition.tooltip();
  ASSERT_EQ(tooltip.size(), 1U);
  EXPECT_TRUE(tray_->definition.greyed());
  EXPECT_EQ(claim.serve(StatusQuery{false}), tooltip[0]);
  nlohmann::json paused = status();
  EXPECT_TRUE(paused["paused"].get<bool>());
  // The tooltip's "HH:MM" is the time of day of the ISO time.
  EXPECT_EQ("Пауза до " + paused["paused_until"].get<std::string>().substr(11, 5), tooltip[0]);
  EXPECT_TRUE(paused["held_by"].is_null());
  EXPECT_EQ(fs::exists(dir_ / "config.json"), file_before) << "a timed pause writes nothing";

  EXPECT_EQ(claim.serve(Pause{PauseLength::lasting}), "ok");
  EXPECT_EQ(claim.serve(Pause{PauseLength::lasting}), "ok");
  EXPECT_TRUE(saved_pause()) << "on sets the pause, it does not flip it";
  EXPECT_EQ(claim.serve(StatusQuery{false}), "На паузе");

  EXPECT_EQ(claim.serve(Resume{}), "ok");
  EXPECT_FALSE(saved_pause());
  const nlohmann::json resumed = status();
  EXPECT_FALSE(resumed["paused"].get<bool>());
  EXPECT_TRUE(resumed["paused_until"].is_null());
  EXPECT_TRUE(resumed["outside_hours_until"].is_null());
  const std::string lines = claim.serve(StatusQuery{false});
  EXPECT_EQ(lines, joined_answer(tray_->definition.tooltip()));
  for (const Category& shown : CATEGORIES) {
    const nlohmann::json& entry = resumed["categories"][std::string(shown.key)];
    EXPECT_EQ(entry["enabled"].get<bool>(), !entry["next_in_s"].is_null()) << shown.key;
    EXPECT_GT(entry["interval_min"].get<double>(), 0) << shown.key;
  }
  EXPECT_EQ(resumed["categories"]["movement"]["interval_min"], 30);
  EXPECT_LE(resumed["categories"]["movement"]["next_in_s"].get<int>(), 30 * 60);
  EXPECT_NE(lines.find("через 30 мин"), std::string::npos) << lines;
}

// What an installer asks through the tray: the program ends as by "Выход".
TEST_F(AppTest, TheSystemsCloseRequestShutsDown) {
  ASSERT_TRUE(tray_->definition.close_requested);
  tray_->definition.close_requested();
  run_to_exit();
  EXPECT_TRUE(app_->shut_down());
}

TEST_F(AppTest, ExitWhileTheSaveConfirmationIsOpenEndsCleanly) {
  click(SETTINGS);
  app_->serve_pending();
  ASSERT_NE(settings_win(), nullptr);
  QPushButton* save = nullptr;
  for (QPushButton* button : settings_win()->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Сохранить")) {
      save = button;
    }
  }
  ASSERT_NE(save, nullptr);
  save->click();
  ASSERT_NE(QApplication::activeModalWidget(), nullptr) << "the confirmation is open";

  click(EXIT);
  run_to_exit();
  EXPECT_TRUE(app_->shut_down());
  EXPECT_EQ(settings_win(), nullptr);
}

TEST_F(AppTest, FailingTrayStopStillEndsTheProgram) {
  start(true);
  click(EXIT);
  run_to_exit();
  EXPECT_TRUE(app_->shut_down());
}

// The signal watcher and a later copy's request come from threads of their own, into an event loop
// that sleeps with nothing to poll.
TEST_F(AppTest, CommandsFromOtherThreadsWakeTheEventLoop) {
  QTimer::singleShot(0, [post = app_->command_poster()] {
    std::thread([post] {
      post(Command::open_settings);
      post(Command::exit);
    }).join();
  });
  run_to_exit();
  EXPECT_TRUE(app_->shut_down());
}

// The first-run hint is handed to the reminder window on the UI thread, later: an App that ends
// before the window shows it takes it along, and the next App in the process never shows it.
TEST_F(AppTest, WhatTheWindowWasHandedGoesWithTheApp) {
  app_.reset();
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  // Under a name of its own, so the folder still counts as new: the hint comes, to the window.
  const fs::path settings = dir_ / "window.json";
  { std::ofstream(settings) << R"({"remind_with": "window"})"; }
  app_ = std::make_unique<App>(Locations{settings, dir_ / "no-such-icon.ico"},
                               [](platform::TrayIconSpec definition) {
                                 return std::make_shared<FakeTray>(std::move(definition));
                               });
  app_.reset();
  start();
  QCoreApplication::processEvents();
  EXPECT_EQ(test::shown_window("Напоминание"), nullptr);
}

TEST_F(AppTest, PostingAfterTheAppHasGoneDropsTheCommand) {
  const auto post = app_->command_poster();
  app_.reset();
  post(Command::open_settings);
  QCoreApplication::processEvents();
  EXPECT_EQ(settings_win(), nullptr);
}

}  // namespace
}  // namespace tessaloon

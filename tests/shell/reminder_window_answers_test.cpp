/*
 * Clicks the buttons of a real reminder window and checks what the history holds afterwards. In
 * the first test a hand-moved clock drives the scheduler, and each click travels from the window
 * to the scheduler and from its listener to the history. In the second a notifier accepts the
 * reminder first, then reports from another thread that it went unshown, and the window takes
 * over. No event loop runs in either test, so posted Qt events are sent by hand where a step
 * depends on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "app.h"
#include "platform/local_time.h"
#include "support/config_files.h"
#include "support/history_rows.h"
#include "support/top_level.h"

namespace tessaloon {
namespace {

// Compares the whole label, so text must be spelled exactly as the window shows it; null when no
// button matches.
QPushButton* answer_button(QWidget& window, const char* text) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == QString::fromUtf8(text))
      return button;
  }
  return nullptr;
}

// The answers given in the window reach the scheduler, which brings a snoozed exercise back, and
// the history, which keeps them beside "window".
TEST(ReminderWindowAnswers, ReachTheSchedulerAndTheHistory) {
  const test::TempDir dir;
  double now = 1'000'000;
  std::ostringstream out;
  const auto history = std::make_shared<History>(HistoryOptions{
      dir / "history.sqlite3", now, platform::to_local_tm, [](const std::string&) {}});
  const auto window = std::make_shared<WindowDisplay>(
      WindowIdentity{"Tessaloon", TESSALOON_ICON_FILE}, [] { return true; }, [&] { return now; });
  // Tasks run at once in the calling thread, so the window is already up when tick() returns.
  const auto delivery = std::make_shared<Delivery>(
      console_display(out), out, [](const std::function<void()>& task) { task(); });
  delivery->add(window);
  Config settings = DEFAULT_CONFIG();
  // With these off, their reminders cannot add to the two rows and two console lines expected at
  // the end.
  for (const char* other : {"movement", "posture", "water"})
    settings["enabled"][other] = false;
  const auto cfg = std::make_shared<SharedConfig>(settings, dir / "config.json");
  const auto record = std::make_shared<ShownRecord>(delivery, history);
  Scheduler scheduler(
      plan_source(cfg), [&] { return now; },
      [record](const Reminder& reminder) { record->deliver(reminder); });
  scheduler.set_answer_listener([&](const platform::ReminderAnswer& answer) {
    history->record_outcome(answer.reminder_id, outcome_of(answer.outcome));
  });
  window->set_answer_sink(
      [&](const platform::ReminderAnswer& answer) { scheduler.answer(answer); });

  // Moves the clock from 1'000'000 to 1'001'200, when the exercise is due.
  now += 20 * 60;
  scheduler.tick();
  QWidget* shown = test::shown_window("Напоминание");
  ASSERT_NE(shown, nullptr);
  // Relies on the exercise being the window's second label. The text is copied because this window
  // is gone before the comparison.
  const QString exercise = shown->findChildren<QLabel*>().at(1)->text();
  answer_button(*shown, "Через 10 минут")->click();
  // Destroys the answered window now, since no event loop is there to do it; the old pointer is
  // dead from here on.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(test::shown_window("Напоминание"), nullptr);

  // The clock reaches 1'001'800, ten minutes after the snooze.
  now += 10 * 60;
  scheduler.tick();
  shown = test::shown_window("Напоминание");
  ASSERT_NE(shown, nullptr) << "the snoozed exercise comes back ten minutes later";
  EXPECT_EQ(shown->findChildren<QLabel*>().at(1)->text(), exercise);
  answer_button(*shown, "Сделано")->click();

  const std::vector<HistoryRow> rows = test::rows_of(*history);
  // Each showing has a row of its own, so finishing the exercise leaves the earlier "snoozed" in
  // place.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].shown_by, "window");
  EXPECT_EQ(rows[0].outcome, "snoozed");
  EXPECT_EQ(rows[1].shown_by, "window");
  EXPECT_EQ(rows[1].outcome, "done");
  const std::string lines = out.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << "and the console lines";
}

// A notification service that takes every notice and shows none: the test hands them back.
class SilentNotifier final : public platform::DesktopNotifier {
 public:
  // Accepting the notice is enough for the history to say "notification", before anything was
  // shown.
  bool post(const platform::DesktopNotice& notice) override {
    posted.push_back(notice);
    return true;
  }
  void set_answer_sink(platform::AnswerSink) override {}
  bool unreachable() const override { return false; }
  void ask_again() override {}

  std::vector<platform::DesktopNotice> posted;
};

// A reminder recorded as a notification that no server showed after all is shown in the window
// and recorded as the window's, with the answer given there.
TEST(ReminderWindowAnswers, ANotificationNoServerShowedIsTheWindowsInTheHistory) {
  const test::TempDir dir;
  std::ostringstream out;
  const auto history = std::make_shared<History>(HistoryOptions{
      dir / "history.sqlite3", 1'000'000, platform::to_local_tm, [](const std::string&) {}});
  // Unlike the first test's window, whose function returns true, this one stays hidden on delivery
  // and appears only through show_instead.
  const auto window = std::make_shared<WindowDisplay>(
      WindowIdentity{"Tessaloon", TESSALOON_ICON_FILE}, [] { return false; });
  window->set_answer_sink([&](const platform::ReminderAnswer& answer) {
    history->record_outcome(answer.reminder_id, outcome_of(answer.outcome));
  });
  const auto delivery =
      std::make_shared<Delivery>(console_display(out), out, [](std::function<void()> task) {
        // The unshown report comes from another thread, while widgets belong to the application's
        // thread, so the task is queued there.
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
      });
  delivery->add(window);
  const auto notifier = std::make_shared<SilentNotifier>();
  const auto record = std::make_shared<ShownRecord>(delivery, history);
  delivery->add(desktop_display(
      notifier, [&](const Reminder& unshown) { record->show_instead(window, unshown); }));

  Reminder reminder = make_reminder(CategoryId::water, 1'000'000, as_written);
  // No scheduler takes part, so the test sets the id under which the answer is recorded.
  reminder.id = 7;
  record->deliver(reminder);
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(test::rows_of(*history).at(0).shown_by, "notification");
  EXPECT_EQ(test::shown_window("Напоминание"), nullptr) << "the window waits for the server";

  // The join guarantees that the report has been made before the posted events are sent.
  std::thread([&] { notifier->posted[0].unshown(); }).join();  // as the notifier's thread does
  QCoreApplication::sendPostedEvents();
  QWidget* shown = test::shown_window("Напоминание");
  ASSERT_NE(shown, nullptr);
  answer_button(*shown, "Сделано")->click();
  const std::vector<HistoryRow> rows = test::rows_of(*history);
  // The takeover rewrites the existing row instead of adding a second one.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].shown_by, "window");
  EXPECT_EQ(rows[0].outcome, "done");
}

}  // namespace
}  // namespace tessaloon

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "app.h"
#include "platform/local_time.h"
#include "support/config_files.h"
#include "support/top_level.h"

namespace tessaloon {
namespace {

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
  const auto delivery = std::make_shared<Delivery>(
      console_display(out), out, [](const std::function<void()>& task) { task(); });
  delivery->add(window);
  Config record = DEFAULT_CONFIG();
  for (const char* other : {"movement", "posture", "water"})
    record["enabled"][other] = false;
  const auto cfg = std::make_shared<SharedConfig>(record, dir / "config.json");
  Scheduler scheduler(
      plan_source(cfg), [&] { return now; }, recording(delivery, history));
  scheduler.set_answer_listener([&](const platform::ReminderAnswer& answer) {
    history->record_outcome(answer.reminder_id, outcome_of(answer.outcome));
  });
  window->set_answer_sink(
      [&](const platform::ReminderAnswer& answer) { scheduler.answer(answer); });

  now += 20 * 60;
  scheduler.tick();
  QWidget* shown = test::shown_window("Напоминание");
  ASSERT_NE(shown, nullptr);
  const QString exercise = shown->findChildren<QLabel*>().at(1)->text();
  answer_button(*shown, "Через 10 минут")->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(test::shown_window("Напоминание"), nullptr);

  now += 10 * 60;
  scheduler.tick();
  shown = test::shown_window("Напоминание");
  ASSERT_NE(shown, nullptr) << "the snoozed exercise comes back ten minutes later";
  EXPECT_EQ(shown->findChildren<QLabel*>().at(1)->text(), exercise);
  answer_button(*shown, "Сделано")->click();

  const std::vector<HistoryRow> rows = history->rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].shown_by, "window");
  EXPECT_EQ(rows[0].outcome, "snoozed");
  EXPECT_EQ(rows[1].shown_by, "window");
  EXPECT_EQ(rows[1].outcome, "done");
  const std::string lines = out.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << "and the console lines";
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks where the reminder window goes and how it shows, queues, counts down, expires and reports
 * reminders. The fixture gives the window its clock and its answer callback: tests move now by
 * hand and call tick themselves, so minutes pass without waiting, and whatever the window reports
 * collects in answers. Ids start from 1 in each test, so an expected answer names a reminder by
 * the order in which it was made. The window goes away once nothing is left to show, but its
 * deletion is deferred and has to be delivered before a test can see it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "reminders/reminder.h"
#include "ui/reminder_window.h"

namespace tessaloon {
namespace {

using platform::ReminderAnswer;
using platform::ReminderOutcome;

TEST(ReminderWindowPlace, GoesToTheCornerOfTheAvailableAreaBesideThePanel) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize window(340, 200);
  struct Case {
    const char* panel;
    QRect available;
    QPoint place;
  };
  // Each place keeps 8 pixels from the edges of the available area. With a bottom panel 40 high, x
  // is 1920 - 8 - 340 = 1572 and y is 1040 - 8 - 200 = 832. A top panel moves the window to the
  // top right and a left panel to the bottom left; otherwise it sits at the bottom right.
  const std::vector<Case> cases = {
      {"bottom", QRect(0, 0, 1920, 1040), QPoint(1920 - 8 - 340, 1040 - 8 - 200)},
      {"top", QRect(0, 30, 1920, 1050), QPoint(1920 - 8 - 340, 30 + 8)},
      {"left", QRect(48, 0, 1872, 1080), QPoint(48 + 8, 1080 - 8 - 200)},
      {"right", QRect(0, 0, 1872, 1080), QPoint(1872 - 8 - 340, 1080 - 8 - 200)},
      {"none", screen, QPoint(1920 - 8 - 340, 1080 - 8 - 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    EXPECT_EQ(reminder_window_place(screen, c.available, window), c.place);
  }
  // A second screen to the left of the first: its own coordinates.
  EXPECT_EQ(
      reminder_window_place(QRect(-1280, 0, 1280, 1024), QRect(-1280, 24, 1280, 1000), window),
      QPoint(-8 - 340, 24 + 8));
}

class ReminderWindowTest : public ::testing::Test {
 protected:
  // Removes a window the test left open; one that has already deleted itself left this pointer
  // null.
  void TearDown() override { delete window.data(); }

  void open() {
    // Both callbacks capture the fixture, so the window must not outlive it. The clock reads now
    // at each call, so a test only has to change the field.
    window = new ReminderWindow(
        {"Tessaloon", TESSALOON_ICON_FILE},
        [this](const ReminderAnswer& answer) { answers.push_back(answer); },
        [this] { return now; });
  }

  // A reminder of the category naming that item, its id counted from 1.
  Reminder reminder(CategoryId category, std::size_t item) {
    Reminder made = make_repeated_reminder(category, item, 0, as_written);
    made.id = ++_ids;
    return made;
  }

  // Hidden labels are left out, so the last text tells what is showing: the queue line when others
  // wait, else the countdown if the exercise names a time, else the description.
  std::vector<std::string> texts() const {
    std::vector<std::string> shown;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->isVisible())
        shown.push_back(label->text().toStdString());
    }
    return shown;
  }

  // Finds hidden buttons too, which the test of notices relies on. When there is none, the test is
  // marked as failed and the caller gets null.
  QPushButton* button(const char* text) const {
    for (QPushButton* candidate : window->findChildren<QPushButton*>()) {
      if (candidate->text() == QString::fromUtf8(text))
        return candidate;
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }

  // Sends the events straight to target, so the window needs no real keyboard focus. If the first
  // event closes the window, its deletion is still pending and target stays valid for the second.
  // Deferred deletes are delivered only after both, so target may be gone on return.
  void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  double now = 1000;
  std::vector<ReminderAnswer> answers;
  QPointer<ReminderWindow> window;

 private:
  std::uint64_t _ids = 0;
};

TEST_F(ReminderWindowTest, ShowsTheExerciseOnTopWithoutTakingFocusFramedAndWithoutTaskbarButton) {
  open();
  window->add(reminder(CategoryId::eye, 0));
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "Tessaloon — Напоминание");
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus) << "a click gives it focus";
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  // The mask is needed because Qt's window types share bits: Qt::Tool contains those of Dialog and
  // Popup, so a plain test of the bits could not tell them apart.
  EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool) << "no taskbar button";
  EXPECT_EQ(window->frameShape(), QFrame::Box);
  EXPECT_EQ(window->lineWidth(), 1);
  EXPECT_NE(QApplication::activeWindow(), window.data());

  EXPECT_EQ(texts(),
            (std::vector<std::string>{
                "Дай отдых глазам", "👀 Правило 20-20-20",
                "Посмотрите на предмет на расстоянии примерно 6 метров в течение 20 секунд.",
                "Осталось 20 с"}));
  EXPECT_NE(button("Сделано"), nullptr);
  EXPECT_NE(button("Через 10 минут"), nullptr);
  const auto* close = window->findChild<QToolButton*>();
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text().toStdString(), "×");
  EXPECT_EQ(close->accessibleName().toStdString(), "Закрыть");
  // The description wraps within the window.
  const auto* description = window->findChildren<QLabel*>().at(2);
  EXPECT_TRUE(description->wordWrap());
  EXPECT_LE(description->width(), 300);
  EXPECT_LE(window->width(), 400);
}

TEST_F(ReminderWindowTest, CountsDownFromWhenItShowsToDone) {
  open();
  window->add(reminder(CategoryId::water, 0));  // names no time
  EXPECT_EQ(texts().size(), 3u);
  now += 100;
  window->add(reminder(CategoryId::movement, 2));  // a hold of 15 seconds, queued
  // The answer brings up the queued reminder, and its 15 seconds start now. After 0.4 seconds 14.6
  // are left and read as 15, ten seconds later 4.6 read as 5, and at 15.4 the hold is over.
  button("Сделано")->click();
  now += 0.4;
  window->tick();
  EXPECT_EQ(texts().back(), "Осталось 15 с");
  now += 10;
  window->tick();
  EXPECT_EQ(texts().back(), "Осталось 5 с");
  now += 5;
  window->tick();
  EXPECT_EQ(texts().back(), "Готово");
  // Long after the hold the text stays at done instead of counting below zero, and the window is
  // still open.
  now += 60;
  window->tick();
  EXPECT_EQ(texts().back(), "Готово");
}

TEST_F(ReminderWindowTest, QueuesAnotherCategoryUnderTheShownOneAndShowsItAfterTheAnswer) {
  open();
  window->add(reminder(CategoryId::eye, 1));
  window->add(reminder(CategoryId::water, 0));
  // The last line names the categories that wait, in the order they were added.
  EXPECT_EQ(texts().back(), "Ещё: Вода");
  window->add(reminder(CategoryId::posture, 0));
  EXPECT_EQ(texts().back(), "Ещё: Вода, Осанка");
  EXPECT_TRUE(answers.empty());

  // The three reminders leave in three ways, each with its own outcome: the snooze button for id
  // 1, the close button for id 2 and the done button for id 3.
  button("Через 10 минут")->click();
  EXPECT_EQ(answers, (std::vector<ReminderAnswer>{{1, ReminderOutcome::snoozed}}));
  EXPECT_EQ(texts().front(), "Не забывай пить воду");
  EXPECT_EQ(texts().back(), "Ещё: Осанка");
  window->findChild<QToolButton*>()->click();
  EXPECT_EQ(answers.back(), (ReminderAnswer{2, ReminderOutcome::closed}));
  EXPECT_EQ(texts().front(), "Проверь осанку");
  // With an empty queue its line is gone, and the last text is one of the reminder's own.
  EXPECT_NE(texts().back(), "Ещё: Осанка");
  button("Сделано")->click();
  EXPECT_EQ(answers.back(), (ReminderAnswer{3, ReminderOutcome::done}));
  // Closing only schedules the deletion; until this delivers it, the pointer would still be set.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "closed and deleted once nothing is left";
}

TEST_F(ReminderWindowTest, ANewReminderOfTheShownCategoryReplacesItAsExpired) {
  open();
  window->add(reminder(CategoryId::eye, 1));
  window->add(reminder(CategoryId::eye, 2));
  // A second reminder of the shown category doesn't wait in the queue: the first is reported as
  // expired at once, and the second has no answer yet.
  EXPECT_EQ(answers, (std::vector<ReminderAnswer>{{1, ReminderOutcome::expired}}));
  EXPECT_EQ(texts()[1], "🤲 Пальминг");
}

TEST_F(ReminderWindowTest, GoesAfterFiveMinutesUnansweredAndTheNextHasItsOwnFive) {
  open();
  window->add(reminder(CategoryId::eye, 1));
  now += 60;
  window->add(reminder(CategoryId::water, 0));
  // Makes 60 + (REMINDER_WINDOW_SECONDS - 61), one second short of the limit for the first
  // reminder. One more second reaches the limit exactly, and that is enough to expire it.
  now += REMINDER_WINDOW_SECONDS - 61;
  window->tick();
  EXPECT_TRUE(answers.empty());
  now += 1;
  window->tick();
  EXPECT_EQ(answers, (std::vector<ReminderAnswer>{{1, ReminderOutcome::expired}}));
  EXPECT_EQ(texts().front(), "Не забывай пить воду");
  // The second reminder was added long before, but its time runs from when it came up, so it is
  // again one second short here.
  now += REMINDER_WINDOW_SECONDS - 1;
  window->tick();
  EXPECT_EQ(answers.size(), 1u);
  now += 1;
  window->tick();
  EXPECT_EQ(answers.back(), (ReminderAnswer{2, ReminderOutcome::expired}));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST_F(ReminderWindowTest, TabReachesBothAnswersEnterPressesTheFocusedOneAndEscCloses) {
  open();
  window->add(reminder(CategoryId::eye, 0));
  window->add(reminder(CategoryId::water, 0));
  QPushButton* done = button("Сделано");
  QPushButton* snooze = button("Через 10 минут");
  std::vector<QWidget*> chain;
  // The focus chain is a ring, so the walk ends when it comes back to the window. Widgets that are
  // hidden or that Tab passes over are left out.
  for (QWidget* next = window->nextInFocusChain(); next != window.data();
       next = next->nextInFocusChain()) {
    if (next->isVisible() && (next->focusPolicy() & Qt::TabFocus))
      chain.push_back(next);
  }
  EXPECT_NE(std::find(chain.begin(), chain.end(), done), chain.end());
  EXPECT_NE(std::find(chain.begin(), chain.end(), snooze), chain.end());
  // Both iterators point into the same vector, so the smaller one is the button that Tab reaches
  // first.
  EXPECT_LT(std::find(chain.begin(), chain.end(), done),
            std::find(chain.begin(), chain.end(), snooze));

  // Sent to the second button on purpose: Enter has to press the one it is given, not the first in
  // the chain.
  press(snooze, Qt::Key_Return);
  EXPECT_EQ(answers, (std::vector<ReminderAnswer>{{1, ReminderOutcome::snoozed}}));
  // The button has no use for Escape, so Qt passes the key on to its parents until the window
  // takes it.
  press(button("Сделано"), Qt::Key_Escape);
  EXPECT_EQ(answers.back(), (ReminderAnswer{2, ReminderOutcome::closed}));
  EXPECT_TRUE(window.isNull());
}

TEST_F(ReminderWindowTest, ANoticeOfTheProgramsOwnShowsItsTextWithoutAnswers) {
  open();
  window->add(make_notice("Tessaloon", "Не удалось сохранить настройки.", 0));
  EXPECT_EQ(texts(), (std::vector<std::string>{"Tessaloon", "Не удалось сохранить настройки."}));
  // The button exists but is hidden, since a notice asks for no answer.
  EXPECT_FALSE(button("Сделано")->isVisible());
  press(window.data(), Qt::Key_Escape);
  // Closing a notice reports nothing, whereas closing a reminder reports it as closed.
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace tessaloon

#pragma once

#include <functional>

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include "delivery/reminder_queue.h"
#include "platform/reminder_answer.h"
#include "ui/window_kit.h"

class QLabel;
class QPushButton;

namespace tessaloon {

// Seconds of a clock that no one sets.
using SteadyClock = std::function<double()>;
double steady_seconds();

// Where the reminder window goes on a screen with these full and available areas: in the corner of
// the available area beside the panel, where the tray is (bottom right when the panel is at the
// bottom or there is none; top right, bottom left, bottom right for one at the top, left, right).
QPoint reminder_window_place(const QRect& screen, const QRect& available, const QSize& window);

// A small window on top of the others at the corner nearest the tray, with the exercise, its
// countdown and the two answers; shown without taking the keyboard focus, which a click into it
// gives it as usual. One reminder at a time, the others queued under it (ReminderQueue). Every
// answer, the × and Esc (closed), and the expiry after REMINDER_WINDOW_SECONDS go to the sink.
// Closes itself, and is deleted, once nothing is left to show.
class ReminderWindow : public QFrame {
 public:
  ReminderWindow(const WindowIdentity& identity, platform::AnswerSink answers, SteadyClock clock);

  // Shows the reminder, or queues it under the one shown.
  void add(const Reminder& reminder);
  // Brings the countdown and the expiry up to the clock; the window's timer calls it each second.
  void tick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Closing it from the window system counts as the ×.
  void closeEvent(QCloseEvent* event) override;

 private:
  void _build();
  void _end_shown(platform::ReminderOutcome outcome);
  void _pass_on(const std::optional<platform::ReminderAnswer>& answer) const;
  void _show_current();
  void _show_countdown();

  platform::AnswerSink _answers;
  SteadyClock _clock;
  ReminderQueue _queue;
  QTimer _ticks;
  QLabel* _title = nullptr;
  QLabel* _item = nullptr;
  QLabel* _description = nullptr;
  QLabel* _countdown = nullptr;
  QWidget* _buttons = nullptr;
  std::array<QPushButton*, std::size(platform::REMINDER_ACTIONS)> _answer_buttons{};
  QLabel* _waiting = nullptr;
};

}  // namespace tessaloon

/*
 * Shows one reminder at a time in a small window and passes on how each one ended. The queue holds
 * the state: a new reminder, a tick, a button, Escape or a close request goes to it first, then
 * any answer it returns goes to the sink, and then the window is redrawn from what the queue now
 * shows. A one-second timer drives expiry and the countdown; it is started with each redraw and
 * stopped when no reminder is left.
 */
#include "ui/reminder_window.h"

#include <algorithm>
#include <chrono>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QToolButton>

#include "reminders/categories.h"
#include "ui/translations.h"

namespace tessaloon {

namespace {

constexpr int TEXT_WIDTH = 300;
constexpr int CORNER_GAP = 8;  // between the window and the edges of the available area

// The program's own colours, whatever the system's theme: dark text on white reads at any scale.
QPalette reminder_palette() {
  QPalette palette;
  const QColor text(0x20, 0x20, 0x20);
  for (const auto& [role, colour] :
       {std::pair{QPalette::Window, QColor(Qt::white)}, std::pair{QPalette::WindowText, text},
        std::pair{QPalette::Base, QColor(Qt::white)}, std::pair{QPalette::Text, text},
        std::pair{QPalette::Button, QColor(0xf0, 0xf0, 0xf0)},
        std::pair{QPalette::ButtonText, text}, std::pair{QPalette::Light, QColor(Qt::white)},
        std::pair{QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3)},
        std::pair{QPalette::Mid, QColor(0xa0, 0xa0, 0xa0)},
        std::pair{QPalette::Dark, QColor(0x70, 0x70, 0x70)},
        std::pair{QPalette::Shadow, QColor(0x50, 0x50, 0x50)},
        std::pair{QPalette::Highlight, QColor(0x00, 0x67, 0xc0)},
        std::pair{QPalette::HighlightedText, QColor(Qt::white)}}) {
    // Without a colour group the colour applies to active, inactive and disabled widgets alike, so
    // the window looks the same while it has no focus.
    palette.setColor(role, colour);
  }
  return palette;
}

// Wayland lets no client place its window or keep it on top: there it is an ordinary window.
Qt::WindowFlags reminder_window_flags() {
  // A prefix test, so that variants such as "wayland-egl" match too.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    return Qt::Window;
  // A tool window has no taskbar button.
  return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

QString waiting_text(const std::vector<CategoryId>& waiting) {
  QStringList headings;
  for (const CategoryId id : waiting)
    headings.push_back(translated(category(id).heading));
  return translated(USER_TEXT("ReminderWindow", "Ещё: %1"))
      .arg(headings.join(QStringLiteral(", ")));
}

}  // namespace

double steady_seconds() {
  // A steady clock does not jump when the system time is set, so waits and countdowns keep their
  // length. Its values mean something only as differences.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Picks the corner from the widest strip that the available area leaves free on the screen, such
// as a taskbar: top gives the top right corner, left the bottom left, anything else the bottom
// right. For a 1920x1080 screen at 0,0 with 40 pixels taken at the bottom, a 320x200 window goes
// to x = 1920 - 8 - 320 = 1592 and y = 1040 - 8 - 200 = 832.
QPoint reminder_window_place(const QRect& screen, const QRect& available, const QSize& window) {
  const int top = available.top() - screen.top();
  const int left = available.left() - screen.left();
  const int right = screen.right() - available.right();
  const int bottom = screen.bottom() - available.bottom();
  // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 to get the
  // edge itself.
  const int x_right = available.right() + 1 - CORNER_GAP - window.width();
  const int y_bottom = available.bottom() + 1 - CORNER_GAP - window.height();
  // Strictly greater, so equal strips, or none at all, fall through to the bottom right corner.
  if (top > std::max({left, right, bottom}))
    return {x_right, available.top() + CORNER_GAP};
  if (left > std::max(right, bottom))
    return {available.left() + CORNER_GAP, y_bottom};
  return {x_right, y_bottom};
}

ReminderWindow::ReminderWindow(const WindowIdentity& identity, platform::AnswerSink answers,
                               SteadyClock clock)
    : QFrame(nullptr, reminder_window_flags()),
      _answers(std::move(answers)),
      _clock(std::move(clock)) {
  init_top_level(*this, identity, USER_TEXT("ReminderWindow", "Напоминание"));
  // Whatever the person types in goes on going where it went.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setPalette(reminder_palette());
  setAutoFillBackground(true);
  _build();
  _ticks.setInterval(std::chrono::seconds(1));
  // A coarse timer may fire a little early, and the countdown would then lag a whole second.
  _ticks.setTimerType(Qt::PreciseTimer);
  connect(&_ticks, &QTimer::timeout, this, [this] { tick(); });
}

// Creates the widgets once, with empty labels and buttons; _show_current() fills them in for each
// reminder.
void ReminderWindow::_build() {
  QBoxLayout* column = new_box(QBoxLayout::TopToBottom, this, QMargins(14, 8, 8, 12));
  column->setSpacing(6);

  QBoxLayout* top = new_box(QBoxLayout::LeftToRight);
  _title = new_label({}, segoe_ui(11, true));
  top->addWidget(_title, 1);
  auto* close = new QToolButton();
  close->setText(QStringLiteral("×"));
  close->setFont(segoe_ui(12, false));
  close->setAutoRaise(true);
  close->setAccessibleName(translated(USER_TEXT("ReminderWindow", "Закрыть")));
  connect(close, &QToolButton::clicked, this,
          [this] { _end_shown(platform::ReminderOutcome::closed); });
  top->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(top);

  QBoxLayout* body = new_box(QBoxLayout::TopToBottom, nullptr, QMargins(0, 0, 6, 0));
  body->setSpacing(4);
  _item = new_label({}, segoe_ui(10, true));
  _description = new_label({}, segoe_ui(10, false));
  _countdown = new_label({}, segoe_ui(10, true));
  for (QLabel* label : {_item, _description, _countdown})
    body->addWidget(label);
  column->addLayout(body);

  _buttons = new QWidget();
  QBoxLayout* row = new_box(QBoxLayout::LeftToRight, _buttons, QMargins(0, 6, 6, 0));
  row->setSpacing(8);
  for (std::size_t i = 0; i < _answer_buttons.size(); ++i) {
    auto* button = new QPushButton();
    // Enter presses the focused one, as in a dialog.
    button->setAutoDefault(true);
    // The outcome is found by the action's key, not by the button's position. The click handler
    // dereferences it unchecked, so each key used here must be one that outcome_of_action knows.
    const std::optional<platform::ReminderOutcome> outcome =
        platform::outcome_of_action(platform::REMINDER_ACTIONS[i].key);
    connect(button, &QPushButton::clicked, this, [this, outcome] { _end_shown(*outcome); });
    row->addWidget(button);
    _answer_buttons[i] = button;
  }
  row->addStretch();
  column->addWidget(_buttons);

  _waiting = new_label({}, segoe_ui(9, false));
  column->addWidget(_waiting);
}

void ReminderWindow::add(const Reminder& reminder) {
  // Adding can yield an answer as well; it is passed on before the redraw, as everywhere in this
  // class.
  _pass_on(_queue.add(reminder, _clock()));
  _show_current();
}

void ReminderWindow::tick() {
  // An expiry changes which reminder is shown, so everything is redrawn; on an ordinary tick only
  // the countdown is refreshed.
  if (const std::optional<platform::ReminderAnswer> expired = _queue.expire_due(_clock())) {
    _pass_on(expired);
    _show_current();
    return;
  }
  _show_countdown();
}

void ReminderWindow::keyPressEvent(QKeyEvent* event) {
  // Ends the shown reminder only; if others wait, the next one takes its place.
  if (event->key() == Qt::Key_Escape) {
    _end_shown(platform::ReminderOutcome::closed);
    return;
  }
  QFrame::keyPressEvent(event);
}

void ReminderWindow::closeEvent(QCloseEvent* event) {
  // Lets through the close() that _show_current() calls once the queue shows nothing. While a
  // reminder is shown, a close request counts as the answer "closed" to that one reminder instead.
  if (_queue.shown() == nullptr) {
    QFrame::closeEvent(event);
    return;
  }
  event->ignore();
  _end_shown(platform::ReminderOutcome::closed);
}

void ReminderWindow::_end_shown(platform::ReminderOutcome outcome) {
  _pass_on(_queue.answer(outcome, _clock()));
  _show_current();
}

void ReminderWindow::_pass_on(const std::optional<platform::ReminderAnswer>& answer) const {
  // The sink may be empty, and calling an empty std::function would throw.
  if (answer && _answers)
    _answers(*answer);
}

// The shown reminder's texts, placed at the corner; closes once there is none.
void ReminderWindow::_show_current() {
  const Reminder* shown = _queue.shown();
  if (shown == nullptr) {
    _ticks.stop();
    close();
    return;
  }
  _title->setText(to_qstring(shown->title));
  // A category marks an exercise, whose texts come from the catalog; without one the reminder is a
  // notice and its own message is shown. The item index is used unchecked, so it must lie within
  // the category's items.
  if (shown->category) {
    const Exercise& item = category(*shown->category).items[shown->item];
    // Text and font come as a pair, so the label has to take both.
    const EmojiLed name = led_by_emoji(item.emoji, " ", translated(item.name), segoe_ui(10, true));
    _item->setText(name.text);
    _item->setFont(name.font);
    _description->setText(translated(item.desc));
  } else {
    _item->clear();
    _description->setText(to_qstring(shown->message));
  }
  // Hidden rather than merely emptied, so that a notice leaves no gap in the layout.
  _item->setVisible(shown->category.has_value());
  wrap_at(*_description, TEXT_WIDTH);
  // A notice of the program's own has nothing to answer.
  _buttons->setVisible(shown->category.has_value());
  for (std::size_t i = 0; i < _answer_buttons.size(); ++i)
    _answer_buttons[i]->setText(to_qstring(shown->action_labels[i]));
  const std::vector<CategoryId> waiting = _queue.waiting();
  _waiting->setVisible(!waiting.empty());
  _waiting->setText(waiting_text(waiting));
  // Has to come before adjustSize(), as showing or hiding the countdown changes the height.
  _show_countdown();
  adjustSize();
  // Placed anew each time, because the height varies with the text and the position is worked out
  // from the size just set. With no primary screen the window stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(reminder_window_place(screen->geometry(), screen->availableGeometry(), size()));
  show();
  // Restarts a timer that is already running, so the next tick comes a full second after this
  // redraw.
  _ticks.start();
}

void ReminderWindow::_show_countdown() {
  // No value means that the shown reminder has no countdown, and the label is hidden. At zero the
  // label stays and says that the time is up.
  const std::optional<int> left = _queue.seconds_left(_clock());
  _countdown->setVisible(left.has_value());
  if (!left)
    return;
  _countdown->setText(*left > 0
                          ? translated(USER_TEXT("ReminderWindow", "Осталось %1 с")).arg(*left)
                          : translated(USER_TEXT("ReminderWindow", "Готово")));
}

}  // namespace tessaloon

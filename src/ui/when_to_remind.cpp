#include "ui/when_to_remind.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QTimeEdit>
#include <QToolButton>

#include <utility>

#include "settings/work_hours.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

constexpr int STEP_MINUTES = 15;
// Room beside a day button's text: its frame and a little air.
constexpr int DAY_PADDING = 14;

// A 24-hour time of day that its arrows move by a quarter of an hour, round the clock.
class QuarterHourEdit : public QTimeEdit {
 public:
  explicit QuarterHourEdit(int minute) {
    setDisplayFormat(QStringLiteral("HH:mm"));
    setWrapping(true);
    setTime(QTime(minute / 60, minute % 60));
  }

  void stepBy(int steps) override { setTime(time().addSecs(steps * STEP_MINUTES * 60)); }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

int minute_of(const QTimeEdit& field) {
  return field.time().hour() * 60 + field.time().minute();
}

// Gives the check box text with line breaks between words, so that it is no wider than width.
void set_wrapped_text(QCheckBox& box, const QString& text, int width) {
  QStringList lines;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    if (!lines.isEmpty()) {
      QStringList longer = lines;
      longer.back() += QLatin1Char(' ') + word;
      box.setText(longer.join(QLatin1Char('\n')));
      if (box.sizeHint().width() <= width) {
        lines = longer;
        continue;
      }
    }
    lines.push_back(word);
  }
  box.setText(lines.join(QLatin1Char('\n')));
}

}  // namespace

// A plain widget under a heading of the window's own kind: a group box would start a thread pool
// of the toolkit's to draw its frame.
WhenToRemindGroup::WhenToRemindGroup(const SchedulePlan& shown, int width) {
  setObjectName(QStringLiteral("when_to_remind"));
  QBoxLayout* column = new_box(QBoxLayout::TopToBottom, this);
  column->setSpacing(6);

  auto* heading = new QLabel(translated(USER_TEXT("Settings", "Когда напоминать")));
  heading->setFont(segoe_ui(12, true));
  column->addWidget(heading);
  column->addWidget(_build_remind_with(shown.remind_with));

  _hold_when_busy = new QCheckBox();
  set_wrapped_text(*_hold_when_busy,
                   translated(USER_TEXT("Settings",
                                        "Не напоминать поверх полноэкранных окон, во время "
                                        "звонков и в режиме «Не беспокоить»")),
                   width);
  _hold_when_busy->setChecked(shown.hold_when_busy);
  column->addWidget(_hold_when_busy);

  _only_work_hours = new QCheckBox(translated(USER_TEXT("Settings", "Только в рабочее время")));
  _only_work_hours->setChecked(shown.work_hours.enabled);
  column->addWidget(_only_work_hours);
  if (const std::optional<std::string>& unreadable = shown.unreadable_work_hours) {
    auto* said = new QLabel(to_qstring(unreadable_work_hours_line(*unreadable, translated_text)));
    said->setObjectName(QStringLiteral("unreadable_work_hours"));
    said->setWordWrap(true);
    said->setFixedWidth(width);
    column->addWidget(said);
  }
  QWidget* days = _build_days(shown.work_hours);
  QWidget* times = _build_times(shown.work_hours);
  column->addWidget(days);
  column->addWidget(times);
  for (QWidget* greyed : {days, times}) {
    greyed->setEnabled(shown.work_hours.enabled);
    connect(_only_work_hours, &QCheckBox::toggled, greyed, &QWidget::setEnabled);
  }
}

// "Как напоминать", labelled for the keyboard and the screen reader; the choices in the order of
// RemindWith.
QWidget* WhenToRemindGroup::_build_remind_with(RemindWith shown) {
  auto* row = new QWidget();
  QBoxLayout* line = new_box(QBoxLayout::LeftToRight, row);
  auto* label = new QLabel(translated(USER_TEXT("Settings", "Как напоминать")));
  _remind_with = new QComboBox();
  _remind_with->setObjectName(QStringLiteral("remind_with"));
  _remind_with->addItem(translated(USER_TEXT("Settings", "Уведомлением")));
  _remind_with->addItem(translated(USER_TEXT("Settings", "Окном")));
  _remind_with->setCurrentIndex(static_cast<int>(shown));
  label->setBuddy(_remind_with);
  line->addWidget(label);
  line->addSpacing(6);
  line->addWidget(_remind_with);
  line->addStretch();
  return row;
}

// Seven narrow toggles, one a weekday.
QWidget* WhenToRemindGroup::_build_days(const WorkHours& hours) {
  auto* row = new QWidget();
  QBoxLayout* line = new_box(QBoxLayout::LeftToRight, row);
  line->setSpacing(2);
  for (int day = 1; day <= 7; ++day) {
    auto* button = new QToolButton();
    button->setText(translated(weekday_short_name(day)));
    button->setCheckable(true);
    button->setChecked(hours.days[static_cast<std::size_t>(day - 1)]);
    line->addWidget(button);
    _days[static_cast<std::size_t>(day - 1)] = button;
  }
  // Some styles ask for buttons twice as wide as their two letters, more than the row can hold.
  int widest = 0;
  for (const QToolButton* button : _days)
    widest = std::max(widest, button->fontMetrics().horizontalAdvance(button->text()));
  for (QToolButton* button : _days)
    button->setFixedWidth(widest + DAY_PADDING);
  line->addStretch();
  return row;
}

QWidget* WhenToRemindGroup::_build_times(const WorkHours& hours) {
  auto* row = new QWidget();
  QBoxLayout* line = new_box(QBoxLayout::LeftToRight, row);
  _from = new QuarterHourEdit(hours.from_minute);
  _to = new QuarterHourEdit(hours.to_minute);
  for (const auto& [label, field] : {std::pair{USER_TEXT("Settings", "с"), _from},
                                     std::pair{USER_TEXT("Settings", "до"), _to}}) {
    line->addWidget(new QLabel(translated(label)));
    line->addSpacing(6);
    line->addWidget(field);
    line->addSpacing(12);
  }
  line->addStretch();
  return row;
}

void WhenToRemindGroup::write_to(SchedulePlan& fields) const {
  fields.remind_with = static_cast<RemindWith>(_remind_with->currentIndex());
  fields.hold_when_busy = _hold_when_busy->isChecked();
  WorkHours& hours = fields.work_hours;
  hours.enabled = _only_work_hours->isChecked();
  for (std::size_t i = 0; i < _days.size(); ++i)
    hours.days[i] = _days[i]->isChecked();
  hours.from_minute = minute_of(*_from);
  hours.to_minute = minute_of(*_to);
}

}  // namespace tessaloon

#pragma once

#include <array>
#include <optional>
#include <string>

#include <QWidget>

#include "settings/plan.h"

class QCheckBox;
class QComboBox;
class QTimeEdit;
class QToolButton;

namespace tessaloon {

// The settings window's "Когда напоминать": how reminders show, the busy hold's switch and the
// working hours, whose days and times are greyed while their switch is off.
class WhenToRemindGroup : public QWidget {
 public:
  // Shows the plan's choices, and under the working hours' switch the part of the file's hours
  // that could not be read. width: the group's own, which its lines of text are wrapped to. Its
  // object name is "when_to_remind".
  WhenToRemindGroup(const SchedulePlan& shown, int width);

  // Sets the plan's members that the group shows to what it shows now.
  void write_to(SchedulePlan& fields) const;

 private:
  QWidget* _build_remind_with(RemindWith shown);
  QWidget* _build_days(const WorkHours& hours);
  QWidget* _build_times(const WorkHours& hours);

  QComboBox* _remind_with = nullptr;
  QCheckBox* _hold_when_busy = nullptr;
  QCheckBox* _only_work_hours = nullptr;
  std::array<QToolButton*, 7> _days{};
  QTimeEdit* _from = nullptr;
  QTimeEdit* _to = nullptr;
};

}  // namespace tessaloon

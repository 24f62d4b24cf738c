#pragma once

#include <array>

#include <QGroupBox>

#include "reminders/work_hours.h"

class QCheckBox;
class QTimeEdit;
class QToolButton;

namespace tessaloon {

// The settings window's "Когда напоминать": the busy hold's switch and the working hours, whose
// days and times are greyed while their switch is off.
class WhenToRemindGroup : public QGroupBox {
 public:
  // width: the group's own, which its lines of text are wrapped to.
  WhenToRemindGroup(bool hold_when_busy, const WorkHours& hours, int width);

  bool hold_when_busy() const;
  WorkHours work_hours() const;

 private:
  QWidget* _build_days(const WorkHours& hours);
  QWidget* _build_times(const WorkHours& hours);

  QCheckBox* _hold_when_busy = nullptr;
  QCheckBox* _only_work_hours = nullptr;
  std::array<QToolButton*, 7> _days{};
  QTimeEdit* _from = nullptr;
  QTimeEdit* _to = nullptr;
};

}  // namespace tessaloon

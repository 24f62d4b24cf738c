#pragma once

#include <array>
#include <optional>
#include <string>

#include <QWidget>

#include "reminders/work_hours.h"

class QCheckBox;
class QTimeEdit;
class QToolButton;

namespace tessaloon {

// The settings window's "Когда напоминать": the busy hold's switch and the working hours, whose
// days and times are greyed while their switch is off.
class WhenToRemindGroup : public QWidget {
 public:
  // width: the group's own, which its lines of text are wrapped to. Its object name is
  // "when_to_remind".
  // unreadable: the part of the file's working hours that could not be read, said under their
  // switch.
  WhenToRemindGroup(bool hold_when_busy, const WorkHours& hours,
                    const std::optional<std::string>& unreadable, int width);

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

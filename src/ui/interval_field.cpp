#include "ui/interval_field.h"

#include <algorithm>
#include <climits>

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include "settings/number_text.h"

namespace tessaloon {

IntervalSpinBox::IntervalSpinBox(int minimum, int maximum, int width_chars, QWidget* parent)
    : QAbstractSpinBox(parent), _minimum(minimum), _maximum(maximum), _width_chars(width_chars) {
  setWrapping(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString IntervalSpinBox::field_text() const {
  return lineEdit()->text();
}

void IntervalSpinBox::set_field_text(const QString& text) {
  lineEdit()->setText(text);
}

void IntervalSpinBox::stepBy(int steps) {
  const std::optional<std::int64_t> current = read_interval(field_text().toStdString());
  if (!current) {
    // Text that is no number starts over at the lowest value.
    set_field_text(QString::number(_minimum));
    return;
  }
  // Brought into int range first, so that adding the step cannot overflow.
  const std::int64_t start = std::clamp<std::int64_t>(*current, INT_MIN, INT_MAX);
  const std::int64_t next = std::clamp<std::int64_t>(start + steps, _minimum, _maximum);
  set_field_text(QString::number(next));
}

QAbstractSpinBox::StepEnabled IntervalSpinBox::stepEnabled() const {
  const std::optional<std::int64_t> current = read_interval(field_text().toStdString());
  if (!current) {
    return StepUpEnabled | StepDownEnabled;
  }
  StepEnabled enabled = StepNone;
  if (*current < _maximum) {
    enabled |= StepUpEnabled;
  }
  if (*current > _minimum) {
    enabled |= StepDownEnabled;
  }
  return enabled;
}

QSize IntervalSpinBox::sizeHint() const {
  ensurePolished();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // Two pixels more for the text cursor, as the toolkit's own spin boxes allow.
  const QSize text_area(_width_chars * fontMetrics().averageCharWidth() + 2,
                        lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text_area, this);
}

QSize IntervalSpinBox::minimumSizeHint() const {
  return sizeHint();
}

}  // namespace tessaloon

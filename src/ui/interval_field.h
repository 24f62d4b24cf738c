#pragma once

#include <QAbstractSpinBox>

namespace tessaloon {

// A spin box whose text is free: typing is never checked or reformatted, so Save reads exactly
// what stands there, while the arrows and the Up/Down keys step a readable number by 1 within
// [minimum, maximum].
class IntervalSpinBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  IntervalSpinBox(int minimum, int maximum, int width_chars, QWidget* parent = nullptr);

  int minimum() const { return _minimum; }
  int maximum() const { return _maximum; }
  QString field_text() const;
  void set_field_text(const QString& text);

  void stepBy(int steps) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int _minimum;
  int _maximum;
  int _width_chars;
};

}  // namespace tessaloon

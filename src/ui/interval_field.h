#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QAbstractSpinBox>

#include "settings/config.h"

namespace tessaloon {

// The whole number an interval field's text stands for: an optionally signed decimal integer,
// or else a decimal number (point, optional exponent) cut toward zero; blanks around either are
// ignored. Nothing for any other text and for numbers beyond 64 bits.
std::optional<std::int64_t> read_interval(std::string_view text);

// What Save stores for a category: the field's number, else the record's current entry (cut
// toward zero), else default_minutes when that entry is no number; never below 1.
std::int64_t interval_to_store(std::string_view field_text, const Config& recorded,
                               std::int64_t default_minutes);

// The text an interval field opens with for the record's entry.
std::string interval_field_text(const Config& recorded);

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

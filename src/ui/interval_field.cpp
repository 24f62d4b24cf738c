#include "ui/interval_field.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include "settings/number_text.h"

namespace tessaloon {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a text from the front, one piece at a time.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : _rest(text) {}

  bool done() const { return _rest.empty(); }
  bool take(char c) {
    if (_rest.empty() || _rest.front() != c) {
      return false;
    }
    _rest.remove_prefix(1);
    return true;
  }
  // Takes an optional sign; true when it is a minus.
  bool take_sign() { return !take('+') && take('-'); }
  std::string_view take_digits() {
    const auto end = std::find_if_not(_rest.begin(), _rest.end(), is_digit);
    const std::string_view digits = _rest.substr(0, static_cast<std::size_t>(end - _rest.begin()));
    _rest.remove_prefix(digits.size());
    return digits;
  }

 private:
  std::string_view _rest;
};

std::optional<std::int64_t> parse_int64(bool negative, std::string_view digits) {
  const std::string text = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> read_whole_int64(std::string_view text) {
  const std::optional<WholeNumberText> whole = read_whole_number(text);
  return whole ? parse_int64(whole->negative, whole->digits) : std::nullopt;
}

// Beyond this an exponent moves every digit that a 64-bit number can hold past the point.
constexpr std::int64_t EXPONENT_CAP = 1'000'000'000;

std::int64_t capped_exponent(std::string_view digits) {
  std::int64_t value = 0;
  for (const char digit : digits) {
    value = std::min(EXPONENT_CAP, value * 10 + (digit - '0'));
  }
  return value;
}

// Exact decimal arithmetic, so the cut toward zero never depends on floating-point rounding.
std::optional<std::int64_t> read_decimal_number(std::string_view text) {
  Scanner scanner(text);
  const bool negative = scanner.take_sign();
  const std::string_view whole = scanner.take_digits();
  const std::string_view fraction = scanner.take('.') ? scanner.take_digits() : std::string_view();
  if (whole.empty() && fraction.empty()) {
    return std::nullopt;
  }
  std::int64_t exponent = 0;
  if (scanner.take('e') || scanner.take('E')) {
    const bool exponent_negative = scanner.take_sign();
    const std::string_view exponent_digits = scanner.take_digits();
    if (exponent_digits.empty()) {
      return std::nullopt;
    }
    exponent =
        exponent_negative ? -capped_exponent(exponent_digits) : capped_exponent(exponent_digits);
  }
  if (!scanner.done()) {
    return std::nullopt;
  }
  std::string digits = std::string(whole) + std::string(fraction);
  // How many of the digits stand before the point.
  std::int64_t point = static_cast<std::int64_t>(whole.size()) + exponent;
  const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
  digits.erase(0, zeros);
  point -= static_cast<std::int64_t>(zeros);
  if (digits.empty() || point <= 0) {
    return 0;
  }
  if (point > 19) {
    return std::nullopt;
  }
  digits.resize(static_cast<std::size_t>(point), '0');
  return parse_int64(negative, digits);
}

std::optional<std::int64_t> recorded_minutes(const Config& recorded) {
  if (recorded.is_number_integer() || recorded.is_number_unsigned()) {
    if (recorded.is_number_unsigned() &&
        recorded.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return recorded.get<std::int64_t>();
  }
  if (recorded.is_number_float()) {
    const double minutes = std::trunc(recorded.get<double>());
    constexpr double LIMIT = 0x1p63;
    if (std::isfinite(minutes) && minutes >= -LIMIT && minutes < LIMIT) {
      return static_cast<std::int64_t>(minutes);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> read_interval(std::string_view text) {
  text = trim_blanks(text);
  if (auto whole = read_whole_int64(text)) {
    return whole;
  }
  return read_decimal_number(text);
}

std::int64_t interval_to_store(std::string_view field_text, const Config& recorded,
                               std::int64_t default_minutes) {
  const std::int64_t minutes =
      read_interval(field_text).value_or(recorded_minutes(recorded).value_or(default_minutes));
  return std::max<std::int64_t>(minutes, 1);
}

std::string interval_field_text(const Config& recorded) {
  return recorded.is_string() ? recorded.get<std::string>() : recorded.dump();
}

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

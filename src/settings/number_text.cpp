/*
 * Converts number text to a 64-bit integer without floating point. read_interval trims the blanks,
 * tries a plain signed integer, then falls back to read_decimal_number, which takes the text apart
 * with Scanner and drops the fraction. Both routes convert their digits through parse_int64, which
 * makes the final range check. Malformed or too large text gives an empty optional.
 */
#include "settings/number_text.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

namespace tessaloon {

namespace {

// Compared directly because std::isspace depends on the locale and is undefined for a negative
// char.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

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

// The minus is part of the converted text because the magnitude of -9223372036854775808 does not
// fit as a positive number. A plus is never passed on, since std::from_chars refuses it.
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
    // Capping at each step keeps value * 10 within 64 bits for any number of digits.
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
  // Either side of the point may be empty, so "5." and ".5" pass, but "." does not.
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
  // With both runs joined, the point is just an index: 12.75e1 gives "1275" with point 3, hence
  // 127.
  std::string digits = std::string(whole) + std::string(fraction);
  // How many of the digits stand before the point.
  std::int64_t point = static_cast<std::int64_t>(whole.size()) + exponent;
  // For all zeros find_first_not_of gives npos, which min turns into the full length. Each dropped
  // zero moves the point: 0.05e3 starts as "005" with point 4 and becomes "5" with point 2, padded
  // below to 50.
  const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
  digits.erase(0, zeros);
  point -= static_cast<std::int64_t>(zeros);
  // Tested before the upper limit, so 0e99 is 0 rather than out of range.
  if (digits.empty() || point <= 0) {
    return 0;
  }
  // The first digit is not zero here, so 20 places cannot fit. This also bounds the resize,
  // whatever the exponent.
  if (point > 19) {
    return std::nullopt;
  }
  digits.resize(static_cast<std::size_t>(point), '0');
  return parse_int64(negative, digits);
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<WholeNumberText> read_whole_number(std::string_view text) {
  text = trim_blanks(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  // The empty test is needed because all_of is true for an empty range, which would let a lone
  // sign through.
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) {
    return std::nullopt;
  }
  // The digits are a view into the caller's text and must not outlive it.
  return WholeNumberText{negative, text};
}

std::optional<std::int64_t> read_interval(std::string_view text) {
  text = trim_blanks(text);
  if (auto whole = read_whole_int64(text)) {
    return whole;
  }
  return read_decimal_number(text);
}

}  // namespace tessaloon

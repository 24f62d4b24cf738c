#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaloon {

// The text without the blanks (space, tab, line ends, form feed, vertical tab) around it.
std::string_view trim_blanks(std::string_view text);

// An optionally signed whole decimal number as written: its sign and its digits.
struct WholeNumberText {
  bool negative;
  std::string_view digits;  // never empty
};

// Reads an optionally signed run of decimal digits with blanks around it; nothing for any other
// text. The digits are left for the caller to convert, as its range requires.
std::optional<WholeNumberText> read_whole_number(std::string_view text);

// The whole number an interval field's text stands for: an optionally signed decimal integer,
// or else a decimal number (point, optional exponent) cut toward zero; blanks around either are
// ignored. Nothing for any other text and for numbers beyond 64 bits.
std::optional<std::int64_t> read_interval(std::string_view text);

}  // namespace tessaloon

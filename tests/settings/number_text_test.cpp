/*
 * Checks how a text typed as an interval becomes a 64-bit integer. One table pairs each text with
 * its value, or with nothing when it is not a number or does not fit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/number_text.h"

namespace tessaloon {
namespace {

constexpr std::int64_t INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t INT64_MIN_VALUE = std::numeric_limits<std::int64_t>::min();

// Fractions are cut towards zero: -12.7 gives -12 and -0.5 gives 0. The exponent is applied before
// the cut, so 0.05e2 is 5. Blanks around the number are allowed, but not within it.
TEST(ReadInterval, ReadsWholeAndDecimalNumbersAndNothingElse) {
  // 9.223372036854775807e18 must give the exact maximum, which a double cannot hold, and 1e19 must
  // give nothing rather than a clamped value.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"45", 45},
      {"+3", 3},
      {"-5", -5},
      {" 45", 45},
      {"\t7 \n", 7},
      {"007", 7},
      {"0", 0},
      {"500", 500},
      {"9223372036854775807", INT64_MAX_VALUE},
      {"-9223372036854775808", INT64_MIN_VALUE},
      {"12.7", 12},
      {"-12.7", -12},
      {"-0.5", 0},
      {"0.5", 0},
      {"12.", 12},
      {".5", 0},
      {" 29.99 ", 29},
      {"1e3", 1000},
      {"1.5E2", 150},
      {"+2.5e+1", 25},
      {"0.05e2", 5},
      {"250e-1", 25},
      {"1e-999", 0},
      {"0.000000000000000000000001e25", 10},
      {"9.223372036854775807e18", INT64_MAX_VALUE},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12,5", std::nullopt},
      {"12 min", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"--5", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"e3", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"12.5.1", std::nullopt},
      {"1_000", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"1e19", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"١٢", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(read_interval(text), expected) << "text: \"" << text << "\"";
  }
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks both directions between the settings window and the JSON record behind it: typed text
 * becomes a whole number to store, and recorded values become the texts and switches shown. The
 * first tests take the text helpers alone: reading a number, choosing what to store when that
 * fails, and showing a recorded value. The window tests load fields from a record, change them and
 * store them into the same record, so entries without a field must come through unchanged.
 * Everything happens in memory, with no window and no settings file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/number_text.h"
#include "settings/window_fields.h"

namespace tessaloon {
namespace {

constexpr std::int64_t INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t INT64_MIN_VALUE = std::numeric_limits<std::int64_t>::min();

// A fraction is cut towards zero, so "-12.7" gives -12 and "-0.5" gives 0. The cut comes after the
// exponent is applied: "0.05e2" is 5, not 0. White space around the number is allowed, inside it
// is not.
TEST(ReadInterval, ReadsWholeAndDecimalNumbersAndNothingElse) {
  // The range is judged on the final value: "1e19" is refused, while "1e-999" is just 0.
  // "9.223372036854775807e18" must keep all its digits, because a double would round it up to
  // 2^63, one past the largest result.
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

// A readable field wins, then a numeric record, then the default of 20, and the result is raised
// to at least 1. So "12,5" over a record of 45 stores 45, and an empty field over -3 stores 1.
TEST(IntervalToStore, FallsBackToTheRecordThenTheDefaultAndNeverGoesBelowOne) {
  struct Case {
    std::string field;
    Config recorded;
    std::int64_t expected;
  };
  // Numbers too large for 64 signed bits count as no number: 18446744073709551615 must give 20,
  // where a plain cast would make it -1 and then 1. A recorded true is no number either.
  const std::vector<Case> cases = {
      {"12.7", 30, 12},  {"0", 30, 1},     {"-5", 30, 1},
      {"0.5", 30, 1},    {"500", 30, 500}, {"", 30, 30},
      {"12,5", 45, 45},  {"", 0, 1},       {"", -3, 1},
      {"", 29.9, 29},    {"", 1e300, 20},  {"", "abc", 20},
      {"", nullptr, 20}, {"", true, 20},   {"", Config::parse("18446744073709551615"), 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interval_to_store(c.field, c.recorded, 20), c.expected)
        << "field \"" << c.field << "\", record " << c.recorded.dump();
  }
}

// A text is shown without the quotes its JSON form would have; other values keep their JSON form,
// so null reads "null".
TEST(IntervalFieldText, ShowsNumbersAsWrittenAndTextsAsThemselves) {
  EXPECT_EQ(interval_field_text(30), "30");
  EXPECT_EQ(interval_field_text(500), "500");
  EXPECT_EQ(interval_field_text(12.5), "12.5");
  EXPECT_EQ(interval_field_text("abc"), "abc");
  EXPECT_EQ(interval_field_text(nullptr), "null");
}

TEST(WindowFields, ShowTheRecordsEntriesAsWritten) {
  Config record = DEFAULT_CONFIG();
  record["enabled"]["movement"] = false;
  // A switch need not hold a real boolean: "yes" shows as on here, and so does the 1 given to
  // autostart below. A missing switch, as for posture, shows as off.
  record["enabled"]["eye"] = "yes";
  record["enabled"].erase("posture");
  record["intervals_min"]["eye"] = "abc";
  record["intervals_min"]["posture"] = nullptr;
  // A missing interval looks the same in the window as a recorded null: both show "null".
  record["intervals_min"].erase("water");
  record["autostart"] = 1;
  const WindowFields fields = window_fields(record);
  std::vector<std::pair<bool, std::string>> shown;
  for (const CategoryFields& row : fields.categories)
    shown.emplace_back(row.enabled, row.interval_text);
  EXPECT_EQ(shown, (std::vector<std::pair<bool, std::string>>{
                       {false, "30"}, {true, "abc"}, {false, "null"}, {true, "null"}}));
  EXPECT_TRUE(fields.autostart);
  // A record that is not an object at all must still give fields, with autostart off, instead of
  // throwing.
  EXPECT_FALSE(window_fields(Config::array()).autostart);
}

TEST(WindowFields, StoreWritesEveryCategoryAndKeepsTheRestOfTheRecord) {
  Config record = DEFAULT_CONFIG();
  record["intervals_min"]["extra"] = 7;
  record["intervals_min"]["posture"] = "abc";
  record["paused"] = true;
  WindowFields fields = window_fields(record);
  fields.categories[0] = {false, "12.7"};
  // Two empty fields with different outcomes: this one keeps the recorded 20, while the next finds
  // "abc" in the record and falls through to posture's default of 60.
  fields.categories[1].interval_text = "";
  fields.categories[2].interval_text = "";
  fields.categories[3].interval_text = "0";
  fields.autostart = true;
  store_window_fields(record, fields);
  EXPECT_EQ(record, Config::parse(R"({
    "intervals_min": {"movement": 12, "eye": 20, "posture": 60, "water": 1, "extra": 7},
    "enabled": {"movement": false, "eye": true, "posture": true, "water": true},
    "autostart": true,
    "paused": true,
    "hold_when_busy": true,
    "work_hours": {"enabled": false, "days": [1, 2, 3, 4, 5], "from": "09:00", "to": "18:00"}
  })"));
}

TEST(WindowFields, TheBusySwitchAndTheHoursRoundTripAfterPaused) {
  Config record = DEFAULT_CONFIG();
  EXPECT_TRUE(window_fields(record).hold_when_busy) << "missing means on";
  // Values that are not booleans are read by their truth: 0 is off, and the text "yes" set next is
  // on.
  record["hold_when_busy"] = 0;
  EXPECT_FALSE(window_fields(record).hold_when_busy);
  record["hold_when_busy"] = "yes";
  WindowFields fields = window_fields(record);
  EXPECT_TRUE(fields.hold_when_busy);
  fields.hold_when_busy = false;
  // Days are seven flags stored as numbers from 1, so flags 4 to 6 become [5, 6, 7]. Times are
  // minutes since midnight: 22 * 60 + 15 = 1335 becomes "22:15". The start lies after the end, and
  // the two must not be swapped.
  fields.work_hours = {true, {false, false, false, false, true, true, true}, 22 * 60 + 15, 6 * 60};
  store_window_fields(record, fields);
  // Compares the dumped text, so the form in which each entry is written counts, not only its
  // value.
  EXPECT_EQ(record.dump(), Config::parse(R"({
    "intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
    "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
    "autostart": false,
    "paused": false,
    "hold_when_busy": false,
    "work_hours": {"enabled": true, "days": [5, 6, 7], "from": "22:15", "to": "06:00"}
  })")
                               .dump());
  EXPECT_EQ(window_fields(record).work_hours, fields.work_hours);
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks what a save from the settings window makes of a stored record: which values change, which
 * keys stay, where new keys go, and whether the edits come back after a save to disk and a load.
 * One fixed plan of edits feeds most of the tests through a helper that writes it into a copy of
 * the given record. The interval test instead reads its plan from the record and changes a single
 * field.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "settings/plan.h"
#include "support/config_files.h"

namespace tessaloon {
namespace {

using test::expect_same_record;
using test::load_bytes;

// What the settings window saves when every one of its fields is away from its default.
SchedulePlan edited_in_the_window() {
  SchedulePlan plan;
  for (const Category& row : CATEGORIES) {
    plan.of(row.id).enabled = row.id != CategoryId::eye;
    // One more than the default keeps the interval off it: eye's 20 becomes the text "21".
    plan.of(row.id).interval_text = std::to_string(row.default_interval_min + 1);
  }
  plan.autostart = true;
  plan.hold_when_busy = false;
  // The flags run from Monday to Sunday, so the last three are saved as days 5, 6 and 7. The times
  // are minutes since midnight: 22 * 60 + 15 = 1335 is saved as "22:15". The span crosses
  // midnight.
  plan.work_hours = {true, {false, false, false, false, true, true, true}, 22 * 60 + 15, 6 * 60};
  plan.remind_with = RemindWith::window;
  return plan;
}

// Takes the record by value, so the caller's own stays as it was.
Config saved_by_the_window(Config record) {
  write_plan(record, edited_in_the_window(), WrittenBy::settings_window);
  return record;
}

// Top-level keys alone, in the record's own order, which the key order test compares.
std::vector<std::string> keys_of(const Config& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items())
    keys.push_back(key);
  return keys;
}

// A numeric field wins, loses its fraction and is then raised to at least 1: "0.5" becomes 0, then
// 1. "12,5" does not count as a number, so the recorded 45 stays. A recorded value of another
// type, or one as large as 1e300, gives way to the default.
TEST(WindowSave, IntervalIsTheFieldsNumberElseTheRecordsElseTheDefaultAndAtLeastOne) {
  struct Case {
    std::string field;
    Config recorded;
    std::int64_t stored;
  };
  const std::vector<Case> cases = {
      {"12.7", 30, 12},  {"0", 30, 1},     {"-5", 30, 1},
      {"0.5", 30, 1},    {"500", 30, 500}, {"", 30, 30},
      {"12,5", 45, 45},  {"", 0, 1},       {"", -3, 1},
      {"", 29.9, 29},    {"", 1e300, 20},  {"", "abc", 20},
      {"", nullptr, 20}, {"", true, 20},   {"", Config::parse("18446744073709551615"), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field \"" + c.field + "\", record " + c.recorded.dump());
    Config record = DEFAULT_CONFIG();
    record["intervals_min"]["eye"] = c.recorded;  // whose default is 20
    SchedulePlan plan = read_schedule_plan(record);
    // Only the plan's text changes here; the record still holds the value that write_plan falls
    // back on.
    plan.of(CategoryId::eye).interval_text = c.field;
    write_plan(record, plan, WrittenBy::settings_window);
    EXPECT_EQ(record["intervals_min"]["eye"], c.stored);
  }
}

// The plan has no field for the extra keys, and the edits do not touch the pause, so these must
// come through unchanged.
TEST(WindowSave, WritesEveryFieldAfterTheirKeysAndLeavesTheRestOfTheRecord) {
  Config record = DEFAULT_CONFIG();
  record["intervals_min"]["extra"] = 7;
  record["enabled"]["extra"] = "x";
  record["paused"] = true;
  expect_same_record(saved_by_the_window(record), Config::parse(R"({
    "intervals_min": {"movement": 31, "eye": 21, "posture": 61, "water": 46, "extra": 7},
    "enabled": {"movement": true, "eye": false, "posture": true, "water": true, "extra": "x"},
    "autostart": true,
    "paused": true,
    "hold_when_busy": false,
    "work_hours": {"enabled": true, "days": [5, 6, 7], "from": "22:15", "to": "06:00"},
    "remind_with": "window"
  })"));
}

// Both files end in the same order for different reasons: the first already has work_hours before
// hold_when_busy, while the second lacks hold_when_busy and gets it appended.
TEST(WindowSave, KeysTheDefaultsLackKeepTheFilesOrderAndMissingOnesFollow) {
  const Config reversed = load_bytes(R"({"work_hours": {}, "hold_when_busy": true})");
  EXPECT_EQ(keys_of(saved_by_the_window(reversed)),
            (std::vector<std::string>{"intervals_min", "enabled", "autostart", "paused",
                                      "work_hours", "hold_when_busy", "remind_with"}));
  const Config hours_only = load_bytes(R"({"work_hours": {}})");
  EXPECT_EQ(keys_of(saved_by_the_window(hours_only)), keys_of(saved_by_the_window(reversed)));
}

// A key that the loader does not keep would come back as its default, or not at all.
TEST(WindowSave, EveryKeyTheWindowWritesSurvivesASaveAndALoad) {
  const test::TempDir dir;
  // The second file holds numbers where an object and a flag belong, so the save has to replace
  // them.
  for (const char* file : {"{}", R"({"work_hours": 1, "hold_when_busy": 2})"}) {
    SCOPED_TRACE(file);
    const Config saved = saved_by_the_window(load_bytes(file));
    save_config(saved, dir / "config.json");
    const Config loaded = load_config(dir / "config.json");
    expect_same_record(loaded, saved);
    // Comparing the plans as well catches a value that is stored intact but read back differently.
    const SchedulePlan edited = edited_in_the_window();
    const SchedulePlan plan = read_schedule_plan(loaded);
    EXPECT_EQ(plan.autostart, edited.autostart);
    EXPECT_EQ(plan.hold_when_busy, edited.hold_when_busy);
    EXPECT_EQ(plan.work_hours, edited.work_hours);
    EXPECT_EQ(plan.remind_with, edited.remind_with);
    for (const Category& row : CATEGORIES) {
      EXPECT_EQ(plan.of(row.id).enabled, edited.of(row.id).enabled) << row.key;
      EXPECT_EQ(plan.of(row.id).interval_text, edited.of(row.id).interval_text) << row.key;
    }
  }
}

}  // namespace
}  // namespace tessaloon

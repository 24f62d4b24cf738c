/*
 * Checks how a raw settings record becomes the plan that the reminders run on. A test usually
 * changes one entry of the defaults, reads the plan and looks at the field that depends on it.
 * Loading accepts entries of any JSON type, so these tests fix what odd values mean: switches
 * follow truthiness, intervals are converted or fall back, and working hours are taken whole or
 * not at all. The last test checks that a plan source reads the shared record anew at each call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/plan.h"
#include "settings/work_hours.h"
#include "support/shared_record.h"

namespace tessaloon {
namespace {

// The defaults with one entry of the record replaced.
Config record_with(std::string_view table, std::string_view key, const std::string& entry) {
  // Works on its own copy. The entry is JSON text, so the quotes matter: 45 stores a number, while
  // "45" in quotes stores a string.
  Config record = DEFAULT_CONFIG();
  record[table][key] = Config::parse(entry);
  return record;
}

TEST(SchedulePlan, DefaultsGiveEveryCategoryOnAtItsDefaultInterval) {
  const SchedulePlan plan = read_schedule_plan(DEFAULT_CONFIG());
  EXPECT_FALSE(plan.paused);
  // Listed in the order that index_of gives the categories: movement, eye, posture, water. The
  // plan counts in seconds, so 30 minutes are expected as 1800.
  const std::vector<double> minutes = {30, 20, 60, 45};
  for (const Category& row : CATEGORIES) {
    EXPECT_TRUE(plan.of(row.id).enabled) << row.key;
    EXPECT_EQ(plan.of(row.id).interval_seconds, minutes[index_of(row.id)] * 60) << row.key;
  }
}

TEST(SchedulePlan, IntervalEntriesAreConvertedToWholeMinutes) {
  // Far above the 64-bit range, which ends at about 9.2e18. With a minus sign it must still end at
  // the minimum of one minute, not at the default.
  const std::string forty_digits = "1234567890123456789012345678901234567890";
  struct Case {
    CategoryId category;
    std::string entry;  // as the settings file would hold it
    int minutes;
  };
  const CategoryId movement = CategoryId::movement;
  // Numbers lose their fraction and are then raised to at least 1: 29.9 gives 29, and 0.5 gives 0
  // and so 1. Booleans count as 1 and 0, so both end at 1. Text must be a whole number, with an
  // optional sign and blanks around it, so the text "12.5" gives the default although the number
  // 29.9 is accepted. Null, lists, objects and unreadable text give the default of their own
  // category: 30, 20, 60 or 45.
  std::vector<Case> cases = {
      {movement, "45", 45},
      {movement, "0", 1},
      {movement, "-5", 1},
      {movement, "0.5", 1},
      {movement, "-0.5", 1},
      {movement, "29.9", 29},
      {movement, "true", 1},
      {movement, "false", 1},
      {movement, R"("45")", 45},
      {movement, R"(" +45 ")", 45},
      {movement, R"("\t12\n")", 12},
      {movement, R"("-7")", 1},
      {movement, "-1e300", 1},
      {movement, "\"-" + forty_digits + "\"", 1},
      {movement, R"("12.5")", 30},
      {movement, R"("4 5")", 30},
      {movement, R"("+")", 30},
      {movement, R"("")", 30},
      {movement, "null", 30},
      {movement, "[]", 30},
      {movement, "{}", 30},
      {CategoryId::eye, R"("twenty")", 20},
      {CategoryId::posture, "null", 60},
      {CategoryId::water, "[45]", 45},
  };
  for (const Case& c : cases) {
    const std::string_view key = category(c.category).key;
    SCOPED_TRACE(std::string(key) + " = " + c.entry);
    const SchedulePlan plan = read_schedule_plan(record_with("intervals_min", key, c.entry));
    EXPECT_EQ(plan.of(c.category).interval_seconds, c.minutes * 60);
  }
}

TEST(SchedulePlan, HugeIntervalsNeverWrapIntoShortOnes) {
  // The values lie around the limits of the number types: the signed 64-bit maximum and the next
  // value, the unsigned maximum, and 400 nines, which exceed even the largest finite double of
  // about 1.8e308.
  std::vector<std::string> entries = {"1e300",
                                      "1e308",
                                      "9223372036854775807",
                                      "9223372036854775808",
                                      "10000000000000000000",
                                      "18446744073709551615",
                                      "\"1234567890123456789012345678901234567890\"",
                                      "\"" + std::string(400, '9') + "\""};
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    const SchedulePlan plan = read_schedule_plan(record_with("intervals_min", "movement", entry));
    // Even the smallest entry, 2^63 - 1 minutes, is about 5.5e20 seconds. A value that wrapped
    // round would be negative or far too short and would make reminders fire without pause.
    EXPECT_GE(plan.of(CategoryId::movement).interval_seconds, 1e15);
  }
}

TEST(SchedulePlan, EnabledEntryCountsAsOnUnlessFalsy) {
  // Falsy are false, null, zero and empty text, lists or objects. Content is not interpreted: the
  // text "0" and the list [0] count as on because they are not empty.
  std::vector<std::pair<std::string, bool>> entries = {
      {"true", true},   {"1", true},     {"-1", true},          {"0.5", true},    {R"("no")", true},
      {R"("0")", true}, {"[0]", true},   {R"({"a": 0})", true}, {"false", false}, {"0", false},
      {"0.0", false},   {"null", false}, {R"("")", false},      {"[]", false},    {"{}", false},
  };
  for (const auto& [entry, on] : entries) {
    SCOPED_TRACE(entry);
    const SchedulePlan plan = read_schedule_plan(record_with("enabled", "movement", entry));
    EXPECT_EQ(plan.of(CategoryId::movement).enabled, on);
  }
}

TEST(SchedulePlan, PausedEntryCountsAsOnUnlessFalsy) {
  std::vector<std::pair<std::string, bool>> entries = {
      {"true", true},  {R"("no")", true}, {"1", true},      {"[0]", true}, {"false", false},
      {"null", false}, {"0", false},      {R"("")", false}, {"{}", false},
  };
  for (const auto& [entry, paused] : entries) {
    SCOPED_TRACE(entry);
    // "paused" stands at the top level rather than in a table, so record_with cannot set it.
    Config record = DEFAULT_CONFIG();
    record["paused"] = Config::parse(entry);
    EXPECT_EQ(read_schedule_plan(record).paused, paused);
  }
}

TEST(SchedulePlan, IntervalTextsAreTheEntriesAsWrittenForTheWindow) {
  Config record = DEFAULT_CONFIG();
  record["intervals_min"]["eye"] = "abc";
  record["intervals_min"]["posture"] = 12.5;
  // Erased rather than set to null, to show that a missing entry gives the text "null" too.
  record["intervals_min"].erase("water");
  std::vector<std::string> texts;
  for (const CategoryPlan& each : read_schedule_plan(record).categories)
    texts.push_back(each.interval_text);
  // The text is what stands in the record, even where the interval itself falls back: "abc" stays
  // "abc" without quotes, and 12.5 keeps its fraction.
  EXPECT_EQ(texts, (std::vector<std::string>{"30", "abc", "12.5", "null"}));
  record["intervals_min"]["eye"] = nullptr;
  EXPECT_EQ(read_schedule_plan(record).of(CategoryId::eye).interval_text, "null");
}

TEST(SchedulePlan, AutostartEntryCountsAsOnUnlessFalsyOrMissing) {
  Config record = DEFAULT_CONFIG();
  EXPECT_FALSE(read_schedule_plan(record).autostart);
  record["autostart"] = 1;
  EXPECT_TRUE(read_schedule_plan(record).autostart);
  // A missing entry counts as off, just like the default value false.
  record.erase("autostart");
  EXPECT_FALSE(read_schedule_plan(record).autostart);
}

// Unlike "paused" and "autostart", this switch is on when its entry is missing. An explicit null
// still counts as off, so a missing key and a null must not be treated alike here.
TEST(SchedulePlan, HoldWhenBusyIsOnUnlessItsEntryCountsAsOff) {
  std::vector<std::pair<std::string, bool>> entries = {
      {"true", true},   {R"("no")", true}, {R"("false")", true},  // a switch's rule for any text
      {"false", false}, {"null", false},   {"0", false},
  };
  for (const auto& [entry, hold] : entries) {
    SCOPED_TRACE(entry);
    Config record = DEFAULT_CONFIG();
    record["hold_when_busy"] = Config::parse(entry);
    EXPECT_EQ(read_schedule_plan(record).hold_when_busy, hold);
  }
  // The default record has no such key, so the next check really covers the missing entry.
  EXPECT_FALSE(DEFAULT_CONFIG().contains("hold_when_busy"));
  EXPECT_TRUE(read_schedule_plan(DEFAULT_CONFIG()).hold_when_busy);
}

// The comparison is exact and minds letter case: "Window" gives a notification, as does any value
// that is not text. A missing entry does the same.
TEST(SchedulePlan, RemindWithIsAWindowOnlyForExactlyWindow) {
  const std::vector<std::pair<std::string, RemindWith>> entries = {
      {R"("window")", RemindWith::window},       {R"("notification")", RemindWith::notification},
      {R"("Window")", RemindWith::notification}, {"true", RemindWith::notification},
      {"null", RemindWith::notification},
  };
  for (const auto& [entry, remind_with] : entries) {
    SCOPED_TRACE(entry);
    Config record = DEFAULT_CONFIG();
    record["remind_with"] = Config::parse(entry);
    EXPECT_EQ(read_schedule_plan(record).remind_with, remind_with);
  }
  EXPECT_FALSE(DEFAULT_CONFIG().contains("remind_with"));
  EXPECT_EQ(read_schedule_plan(DEFAULT_CONFIG()).remind_with, RemindWith::notification);
}

TEST(SchedulePlan, MissingEntriesCountAsNull) {
  Config record = DEFAULT_CONFIG();
  record.erase("paused");
  record["enabled"].erase("eye");
  record["intervals_min"].erase("movement");
  const SchedulePlan plan = read_schedule_plan(record);
  EXPECT_FALSE(plan.paused);
  EXPECT_FALSE(plan.of(CategoryId::eye).enabled);
  // A missing interval does not switch the category off. It stays enabled and runs at its default
  // of 30 minutes, while a missing "enabled" entry does switch eye off.
  EXPECT_TRUE(plan.of(CategoryId::movement).enabled);
  EXPECT_EQ(plan.of(CategoryId::movement).interval_seconds, 30 * 60);

  // Here the record is not an object, or its table is a list. Reading must neither throw nor
  // switch anything on: such a table counts as having no entries.
  for (const Config& odd :
       {Config::array(), Config(nullptr), Config::parse(R"({"enabled": [1]})")}) {
    SCOPED_TRACE(odd.dump());
    const SchedulePlan nothing_on = read_schedule_plan(odd);
    EXPECT_FALSE(nothing_on.paused);
    for (const CategoryPlan& each : nothing_on.categories)
      EXPECT_FALSE(each.enabled);
  }
}

TEST(SchedulePlan, WorkingHoursAreReadWholeOrSwitchedOff) {
  // Times are minutes since midnight, so 09:00 is 540 and 18:00 is 1080. Day 1 in the file sets
  // the first of the seven flags and day 7 the last.
  const WorkHours office{true, {true, true, true, true, true, false, false}, 9 * 60, 18 * 60};
  struct Case {
    const char* entry;
    WorkHours hours;
  };
  // The order of the days does not matter, and an end before the start is accepted, as in 23:45 to
  // 00:00, which gives 1425 and 0. An empty list of days is readable too. When "enabled" is false,
  // the days and times are still read.
  const Case cases[] = {
      {R"({"enabled": true, "days": [1, 2, 3, 4, 5], "from": "09:00", "to": "18:00"})", office},
      {R"({"enabled": true, "days": [7, 6], "from": "23:45", "to": "00:00"})",
       {true, {false, false, false, false, false, true, true}, 23 * 60 + 45, 0}},
      {R"({"enabled": true, "days": [], "from": "09:00", "to": "18:00"})",
       {true, {}, 9 * 60, 18 * 60}},
      {R"({"enabled": false, "days": [1], "from": "10:00", "to": "11:00"})",
       {false, {true, false, false, false, false, false, false}, 10 * 60, 11 * 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Config record = DEFAULT_CONFIG();
    record["work_hours"] = Config::parse(c.entry);
    EXPECT_EQ(read_schedule_plan(record).work_hours, c.hours);
    EXPECT_EQ(read_schedule_plan(record).unreadable_work_hours, std::nullopt);
  }
  // Each entry with the part that is named: the first one, in the order of the entry's keys.
  const std::pair<const char*, const char*> malformed[] = {
      {R"({"enabled": 1, "days": [1], "from": "09:00", "to": "18:00"})", R"("enabled": 1)"},
      {R"({"enabled": "true", "days": [1], "from": "09:00", "to": "18:00"})",
       R"("enabled": "true")"},
      {R"({"enabled": true, "days": [0, 8], "from": "09:00", "to": "18:00"})", R"("days": [0,8])"},
      {R"({"enabled": true, "days": [8], "from": "09:00", "to": "18:00"})", R"("days": [8])"},
      {R"({"enabled": true, "days": [2.5], "from": "09:00", "to": "18:00"})", R"("days": [2.5])"},
      {R"({"enabled": true, "days": ["1"], "from": "09:00", "to": "18:00"})", R"("days": ["1"])"},
      {R"({"enabled": true, "days": 1, "from": "09:00", "to": "18:00"})", R"("days": 1)"},
      {R"({"enabled": true, "days": [1], "from": "9:00", "to": "18:00"})", R"("from": "9:00")"},
      {R"({"enabled": true, "days": [1], "from": "25:00", "to": "18:00"})", R"("from": "25:00")"},
      {R"({"enabled": true, "days": [1], "from": "24:00", "to": "18:00"})", R"("from": "24:00")"},
      {R"({"enabled": true, "days": [1], "from": "09:60", "to": "18:00"})", R"("from": "09:60")"},
      {R"({"enabled": true, "days": [1], "from": "-1", "to": "18:00"})", R"("from": "-1")"},
      {R"({"enabled": true, "days": [1], "from": "", "to": "18:00"})", R"("from": "")"},
      {R"({"enabled": true, "days": [1], "from": 540, "to": "18:00"})", R"("from": 540)"},
      {R"({"enabled": true, "days": [1], "from": "09:00", "to": 1800})", R"("to": 1800)"},
      {R"({"enabled": true, "days": [1], "from": "09:00"})", R"("to")"},
      {R"([true])", R"([true])"},
      {R"(null)", R"(null)"},
  };
  // With "days": [0, 8] the part named is the whole list in compact form, a missing key is named
  // alone, as "to", and an entry that is not an object is named in full.
  for (const auto& [entry, part] : malformed) {
    SCOPED_TRACE(entry);
    Config record = DEFAULT_CONFIG();
    record["work_hours"] = Config::parse(entry);
    const SchedulePlan plan = read_schedule_plan(record);
    // One bad part discards the entire entry, so the plan holds default hours rather than a mix of
    // read and default values.
    EXPECT_EQ(plan.work_hours, WorkHours{});
    EXPECT_EQ(plan.unreadable_work_hours, part);
    // Toggling the pause changes the same record. The unreadable entry must come through as it
    // was, so that the user can still correct it.
    const Config before = record;
    toggle_paused(record);
    EXPECT_EQ(record["work_hours"], before["work_hours"]) << "kept as written until a save";
  }
  EXPECT_EQ(read_schedule_plan(DEFAULT_CONFIG()).unreadable_work_hours, std::nullopt)
      << "no entry, nothing to say";
  // The named part goes into the message unchanged, with its quotes, so it can be found in the
  // file by its text.
  EXPECT_EQ(unreadable_work_hours_line(R"("from": "25:00")", as_written),
            R"(Рабочие часы в config.json не прочитаны: "from": "25:00")");
  EXPECT_FALSE(read_schedule_plan(DEFAULT_CONFIG()).work_hours.enabled);
}

TEST(SchedulePlan, TheSourceFollowsTheSharedRecord) {
  auto shared = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "");
  const PlanSource source = plan_source(shared);
  EXPECT_TRUE(source().of(CategoryId::water).enabled);
  // Changes the record after the source was made. A source that had kept its first plan would
  // still report water as enabled in the next check.
  test::unlocked_record(*shared)["enabled"]["water"] = false;
  EXPECT_FALSE(source().of(CategoryId::water).enabled);
  EXPECT_TRUE(shared->try_read().has_value()) << "the record is unlocked once the plan is read";
}

}  // namespace
}  // namespace tessaloon

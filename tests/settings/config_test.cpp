/*
 * Checks the settings record on its way from text to memory and back. Layout tests compare the
 * serialized text byte by byte and then read it back. Load tests feed missing, broken or partial
 * files: an unusable file gives the complete defaults, while a usable one is laid over them entry
 * by entry. The two parameterized suites take their cases from tables, so a new case needs just a
 * new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/config.h"
#include "support/config_files.h"

namespace tessaloon {
namespace {

using test::expect_same_record;
using test::load_bytes;
using test::read_bytes;
using test::TempDir;
using test::with_platform_line_ends;
using test::write_bytes;

// Written with plain \n and without a line break after the last brace. Tests pass it through
// with_platform_line_ends before they compare it with serialized text.
const std::string DEFAULT_TEXT = R"({
  "intervals_min": {
    "movement": 30,
    "eye": 20,
    "posture": 60,
    "water": 45
  },
  "enabled": {
    "movement": true,
    "eye": true,
    "posture": true,
    "water": true
  },
  "autostart": false,
  "paused": false
})";

const std::filesystem::path FIXTURES = std::filesystem::path(TESSALOON_TEST_DATA) / "config";

TEST(ConfigLayout, DefaultsAreTheSixteenLines) {
  const std::string text = serialize_config(DEFAULT_CONFIG());
  EXPECT_EQ(text, with_platform_line_ends(DEFAULT_TEXT));
  // Sixteen lines have fifteen breaks between them, so the text grows from 237 bytes to 252 when
  // each break is \r\n instead of \n.
  EXPECT_EQ(text.size(), platform::LINE_END == "\r\n" ? 252U : 237U);
}

TEST(ConfigLayout, CarriedOverValuesKeepTheirOrderTypesAndLetters) {
  Config cfg = DEFAULT_CONFIG();
  cfg["intervals_min"]["eye"] = 29.9;
  cfg["intervals_min"]["note"] = "Привет, \"мир\" \\ \b\f\n\r\t\x01\x1f\x7f/";
  cfg["intervals_min"]["huge"] = 1e300;
  // Grisu2 (nlohmann's dump) writes 8.300742293284051 here.
  cfg["intervals_min"]["shortest"] = 8.30074229328405;
  // Must come out as 30.0, not 30, or it would be read back as an integer. The negative zero below
  // keeps its sign for the same reason: the file must give back the same value.
  cfg["intervals_min"]["whole_float"] = 30.0;
  cfg["intervals_min"]["negative_zero"] = -0.0;
  cfg["intervals_min"]["negative"] = -7;
  // The largest unsigned 64-bit value, 2^64 - 1. It does not fit a signed 64-bit integer, so
  // passing through one would change it.
  cfg["intervals_min"]["unsigned"] = 18446744073709551615U;
  // Filled containers put each element on its own line, while empty ones stay as [] and {} on the
  // line of their key or place.
  cfg["enabled"]["nested"] = {1, {true, nullptr}, Config::array(), Config::object()};
  cfg["enabled"]["empty"] = Config::object();
  // "b" goes in before "a" to show that the order is that of insertion, not of the alphabet.
  cfg["enabled"]["b"] = "first";
  cfg["enabled"]["a"] = "second";

  // The raw literal is interrupted because escapes do not work inside it: the byte 0x7f has to
  // come from an ordinary literal between the two raw parts.
  const std::string expected = R"({
  "intervals_min": {
    "movement": 30,
    "eye": 29.9,
    "posture": 60,
    "water": 45,
    "note": "Привет, \"мир\" \\ \b\f\n\r\t\u0001\u001f)"
                               "\x7f"
                               R"(/",
    "huge": 1e+300,
    "shortest": 8.30074229328405,
    "whole_float": 30.0,
    "negative_zero": -0.0,
    "negative": -7,
    "unsigned": 18446744073709551615
  },
  "enabled": {
    "movement": true,
    "eye": true,
    "posture": true,
    "water": true,
    "nested": [
      1,
      [
        true,
        null
      ],
      [],
      {}
    ],
    "empty": {},
    "b": "first",
    "a": "second"
  },
  "autostart": false,
  "paused": false
})";
  const std::string text = serialize_config(cfg);
  EXPECT_EQ(text, with_platform_line_ends(expected));
  expect_same_record(load_bytes(text), cfg);
}

// The keys the default record lacks follow "paused" in the file's order, each alone or both.
TEST(ConfigLayout, KeysTheDefaultsLackAreKeptInTheFilesOrder) {
  // Each fragment begins with a line break and ends without one, so joining it with a comma puts
  // the key on a new line, as the serializer does.
  const std::string busy = R"(
  "hold_when_busy": false)";
  const std::string hours = R"(
  "work_hours": {
    "enabled": true,
    "days": [
      1,
      7
    ],
    "from": "22:00",
    "to": "06:00"
  })";
  // Cuts off the last line break and the closing brace, so members can be added after "paused":
  // false. The brace comes back once they are all in.
  const std::string defaults = DEFAULT_TEXT.substr(0, DEFAULT_TEXT.rfind('\n'));
  for (const auto& members :
       std::vector<std::vector<std::string>>{{busy}, {hours}, {busy, hours}, {hours, busy}}) {
    std::string text = defaults;
    for (const std::string& member : members)
      text += "," + member;
    text = with_platform_line_ends(text + "\n}");
    SCOPED_TRACE(text);
    // The text is both input and expected output. With {hours, busy} the work hours have to stay
    // ahead of hold_when_busy, so a fixed order for the two keys would fail here.
    EXPECT_EQ(serialize_config(load_bytes(text)), text);
  }
  // Guards the test above: if one of these keys became a default, its place would no longer be
  // decided by the file.
  EXPECT_EQ(DEFAULT_CONFIG().size(), 4U) << "neither is one of the default lines";
}

TEST(ConfigLayout, HandEditedFileIsWrittenBackInTheRecordsOrder) {
  const Config cfg = load_config(FIXTURES / "hand_edited.json");
  const std::string expected =
      with_platform_line_ends(read_bytes(FIXTURES / "hand_edited_saved.json"));
  EXPECT_EQ(serialize_config(cfg), expected);

  const TempDir dir;
  save_config(cfg, dir / "config.json");
  EXPECT_EQ(read_bytes(dir / "config.json"), expected);
  // Loading the saved file gives the same record, so one save is enough to settle a hand-edited
  // file and the next round does not change it.
  expect_same_record(load_config(dir / "config.json"), cfg);
}

TEST(ConfigLoad, MissingFileGivesTheDefaultsAndCreatesNothing) {
  const TempDir dir;
  expect_same_record(load_config(dir / "config.json"), DEFAULT_CONFIG());
  EXPECT_TRUE(dir.names().empty());
}

TEST(ConfigLoad, FolderInPlaceOfTheFileGivesTheDefaults) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "config.json");
  // The inner file shows that the load neither removes nor replaces a folder that stands where the
  // file belongs.
  write_bytes(dir / "config.json" / "inner", "kept");
  expect_same_record(load_config(dir / "config.json"), DEFAULT_CONFIG());
  EXPECT_EQ(read_bytes(dir / "config.json" / "inner"), "kept");
}

TEST(ConfigLoad, GivesARecordThatSharesNothingWithTheDefaults) {
  const TempDir dir;
  // Only "enabled" is in this file, so intervals_min and "paused" come from the defaults. Those
  // are the parts the loop changes, beside the merged table.
  write_bytes(dir / "config.json", R"({"enabled": {"eye": false}})");
  for (const auto& file : {dir / "missing.json", dir / "config.json"}) {
    // Each record is damaged on purpose: a value changed, a table emptied and a key erased. If a
    // load handed out shared parts, the damage would show in the defaults below.
    Config cfg = load_config(file);
    cfg["intervals_min"]["eye"] = 1;
    cfg["enabled"].clear();
    cfg.erase("paused");
  }
  EXPECT_EQ(serialize_config(DEFAULT_CONFIG()), with_platform_line_ends(DEFAULT_TEXT));
  expect_same_record(load_config(dir / "missing.json"), DEFAULT_CONFIG());
}

// For example, a depth of 3 gives [[[]]].
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// For example, a depth of 2 gives {"a": {"a": 1}}. Objects are built apart from arrays because a
// reader may count the depth of the two separately.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level) {
    text += R"({"a": )";
  }
  return text + "1" + std::string(depth, '}');
}

// The counterpart of the cases with 100000 levels below: 200 levels inside a table must still
// load, be written and load again. The compact dump has no spaces, so it equals the input
// brackets.
TEST(ConfigLoad, KeepsModerateNestingInATable) {
  const std::string nested = nested_arrays(200);
  const Config cfg = load_bytes(R"({"enabled": {"deep": )" + nested + "}}");
  EXPECT_EQ(cfg["enabled"]["deep"].dump(), nested);
  expect_same_record(load_bytes(serialize_config(cfg)), cfg);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the table. The bytes go to the file unchanged, including invalid UTF-8.
struct UnloadableCase {
  const char* name;
  std::string bytes;
};

// GoogleTest finds this by argument type. Without it a failure would print the raw bytes of the
// structure instead of the name of the case.
void PrintTo(const UnloadableCase& test, std::ostream* out) {
  *out << test.name;
}

class ConfigLoadFailure : public ::testing::TestWithParam<UnloadableCase> {};

// Every object here says "paused": true, so that a lenient reader would show.
const std::vector<UnloadableCase> UNLOADABLE_CASES = {
    {"empty", ""},
    {"blanks", " \r\n\t "},
    {"byte_order_mark", "\xEF\xBB\xBF{\"paused\": true}"},
    {"invalid_utf8", "{\"paused\": true, \"enabled\": {\"x\": \"\xC3\x28\"}}"},
    {"overlong_utf8", "{\"paused\": true, \"enabled\": {\"x\": \"\xC0\xAF\"}}"},
    {"utf8_surrogate", "{\"paused\": true, \"enabled\": {\"x\": \"\xED\xA0\x80\"}}"},
    {"lone_surrogate_escape", R"({"paused": true, "enabled": {"x": "\ud800"}})"},
    {"trailing_comma", R"({"paused": true,})"},
    {"trailing_comma_in_table", R"({"paused": true, "enabled": {"eye": false,}})"},
    {"text_after", R"({"paused": true} x)"},
    {"second_document", R"({"paused": true}{})"},
    {"truncated", R"({"paused": true)"},
    {"comment", R"({"paused": true /* on */})"},
    {"single_quotes", R"({'paused': true})"},
    {"nan", R"({"paused": true, "intervals_min": {"eye": NaN}})"},
    {"infinity", R"({"paused": true, "intervals_min": {"eye": Infinity}})"},
    {"minus_infinity", R"({"paused": true, "intervals_min": {"eye": -Infinity}})"},
    {"top_level_array", R"([{"paused": true}])"},
    {"top_level_string", R"("paused")"},
    {"top_level_number", "5"},
    {"top_level_true", "true"},
    {"top_level_false", "false"},
    {"top_level_null", "null"},
    {"enabled_array", R"({"paused": true, "enabled": []})"},
    {"intervals_number", R"({"paused": true, "intervals_min": 5})"},
    {"intervals_string", R"({"paused": true, "intervals_min": "30"})"},
    {"intervals_null", R"({"paused": true, "intervals_min": null})"},
    {"deep_unknown_member", R"({"paused": true, "x": )" + nested_arrays(100000) + "}"},
    {"deep_in_table", R"({"paused": true, "enabled": {"x": )" + nested_arrays(100000) + "}}"},
    {"deep_objects", R"({"paused": true, "x": )" + nested_objects(100000) + "}"},
};

// Loading has no side effects even when the content is unusable: the bytes stay as they were, and
// no backup copy or temporary file appears beside them.
TEST_P(ConfigLoadFailure, GivesTheDefaultsAndLeavesTheFileAlone) {
  const TempDir dir;
  write_bytes(dir / "config.json", GetParam().bytes);
  expect_same_record(load_config(dir / "config.json"), DEFAULT_CONFIG());
  EXPECT_EQ(read_bytes(dir / "config.json"), GetParam().bytes);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.json"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigLoadFailure, ::testing::ValuesIn(UNLOADABLE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// Both texts are JSON: file is what the loader reads, record is the complete result expected,
// defaults included.
struct MergeCase {
  const char* name;
  std::string file;
  std::string record;
};

void PrintTo(const MergeCase& test, std::ostream* out) {
  *out << test.name;
}

class ConfigMerge : public ::testing::TestWithParam<MergeCase> {};

// Entries the file lacks come from the defaults. Of duplicate keys the last one counts, and a
// repeated table replaces the earlier one whole: after {"eye": 5} and then {"water": 1}, eye is
// back at 20. Unknown keys are kept inside the two tables but dropped at the top level, except for
// known optional ones such as hold_when_busy. Entries may have any JSON type, as their meaning is
// not judged while loading; the tables themselves must be objects.
const std::vector<MergeCase> MERGE_CASES = {
    {"only_paused", R"({"paused": true})",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": true})"},
    {"only_eye", R"({"intervals_min": {"eye": 5}})",
     R"({"intervals_min": {"movement": 30, "eye": 5, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": false})"},
    {"empty_tables", R"({"intervals_min": {}, "enabled": {}})",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": false})"},
    {"reordered",
     R"({"paused": true, "enabled": {"water": false, "movement": false}, "autostart": true,
         "intervals_min": {"water": 1, "posture": 2, "eye": 3, "movement": 4}})",
     R"({"intervals_min": {"movement": 4, "eye": 3, "posture": 2, "water": 1},
         "enabled": {"movement": false, "eye": true, "posture": true, "water": false},
         "autostart": true, "paused": true})"},
    {"fifth_key", R"({"enabled": {"заметка": "Вода", "eye": false}})",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": false, "posture": true, "water": true,
                     "заметка": "Вода"},
         "autostart": false, "paused": false})"},
    {"duplicate_keys",
     R"({"paused": true, "paused": false, "intervals_min": {"x": 1, "eye": 1, "x": 2, "eye": 2}})",
     R"({"intervals_min": {"movement": 30, "eye": 2, "posture": 60, "water": 45, "x": 2},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": false})"},
    {"duplicate_table", R"({"intervals_min": {"eye": 5}, "intervals_min": {"water": 1}})",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 1},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": false})"},
    {"unknown_members_dropped", R"({"theme": "dark", "paused": true, "version": {"a": [1]}})",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": true})"},
    {"any_json_type",
     R"({"autostart": "yes", "paused": null,
         "intervals_min": {"eye": 29.9, "water": "45", "posture": 60.0},
         "enabled": {"eye": 0, "water": []}})",
     R"({"intervals_min": {"movement": 30, "eye": 29.9, "posture": 60.0, "water": "45"},
         "enabled": {"movement": true, "eye": 0, "posture": true, "water": []},
         "autostart": "yes", "paused": null})"},
    {"hold_when_busy_after_paused", R"({"hold_when_busy": 0, "theme": 1, "paused": true})",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": false, "paused": true, "hold_when_busy": 0})"},
    {"line_ends_of_any_kind", "{\r\"paused\":\rtrue,\r\n\"autostart\":\ntrue\r}",
     R"({"intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
         "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
         "autostart": true, "paused": true})"},
};

// The expected text is parsed directly, without the loader, so the merging under test cannot hide
// its own mistakes.
TEST_P(ConfigMerge, OverlaysTheFileOnTheDefaults) {
  expect_same_record(load_bytes(GetParam().file), Config::parse(GetParam().record));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigMerge, ::testing::ValuesIn(MERGE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tessaloon

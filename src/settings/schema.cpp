#include "settings/schema.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "reminders/categories.h"
#include "settings/number_text.h"
#include "settings/plan.h"
#include "settings/work_hours.h"

namespace tessaloon {

namespace {

// How every reader takes an on/off value: on unless false, null, zero, or an empty text, list or
// object. So the text "false" is on: a switch's rule since the first files, which they rely on.
bool counts_as_on(const Config& value) {
  switch (value.type()) {
    case Config::value_t::boolean:
      return value.get<bool>();
    case Config::value_t::number_integer:
    case Config::value_t::number_unsigned:
    case Config::value_t::number_float:
      return value.get<double>() != 0.0;
    case Config::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Config::value_t::binary:
      return !value.get_binary().empty();
    case Config::value_t::array:
    case Config::value_t::object:
      return !value.empty();
    case Config::value_t::null:
    case Config::value_t::discarded:
      break;
  }
  return false;
}

// A missing entry counts as null.
const Config& null_if_missing(const Config* entry) {
  static const Config* const null = new Config();
  return entry != nullptr ? *entry : *null;
}

// The category's entry in a per-category table, or nullptr when the table is no object or lacks
// it.
const Config* entry_of(const Config* table, const Category& category) {
  if (table == nullptr || !table->is_object())
    return nullptr;
  const auto entry = table->find(category.key);
  return entry == table->end() ? nullptr : &*entry;
}

// A table with each category's entry.
template <Config (*entry)(const Category&)>
Config per_category() {
  Config table = Config::object();
  for (const Category& row : CATEGORIES)
    table[row.key] = entry(row);
  return table;
}

// An on/off value; a missing one reads as when_missing.
template <bool SchedulePlan::*member, bool when_missing>
void read_switch(const Config* value, SchedulePlan& plan) {
  plan.*member = value == nullptr ? when_missing : counts_as_on(*value);
}

template <bool SchedulePlan::*member>
void write_switch(const SchedulePlan& plan, Config& value) {
  value = plan.*member;
}

// A table of on/off entries; a missing entry counts as null, so as off.
template <bool CategoryPlan::*member>
void read_category_switches(const Config* table, SchedulePlan& plan) {
  for (const Category& row : CATEGORIES)
    plan.of(row.id).*member = counts_as_on(null_if_missing(entry_of(table, row)));
}

template <bool CategoryPlan::*member>
void write_category_switches(const SchedulePlan& plan, Config& table) {
  for (const Category& row : CATEGORIES)
    table[row.key] = plan.of(row.id).*member;
}

// An optionally signed whole decimal number with blanks around it. Kept as a double, so that any
// number of digits gives a huge (at worst infinite) value rather than wrapping.
std::optional<double> parse_whole_decimal(std::string_view text) {
  const std::optional<WholeNumberText> whole = read_whole_number(text);
  if (!whole)
    return std::nullopt;
  double value = 0;
  for (char c : whole->digits)
    value = value * 10 + (c - '0');
  return whole->negative ? -value : value;
}

// Whole minutes of an interval entry as the scheduler takes them, or nothing when it cannot be
// converted.
std::optional<double> whole_minutes(const Config* entry) {
  if (entry == nullptr)
    return std::nullopt;
  if (entry->is_boolean())
    return entry->get<bool>() ? 1.0 : 0.0;
  if (entry->is_number())
    return std::trunc(entry->get<double>());
  if (entry->is_string())
    return parse_whole_decimal(entry->get_ref<const std::string&>());
  return std::nullopt;
}

// Whole minutes of a recorded interval as Save falls back to them: numbers only, within 64 bits.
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

Config default_interval(const Category& category) {
  return category.default_interval_min;
}

// An entry that cannot be converted takes the category's default, so a typo in the file does not
// silently end that category's reminders. The field shows the entry as written: a text as itself,
// anything else as JSON ("12.5", "null").
void read_intervals(const Config* table, SchedulePlan& plan) {
  for (const Category& row : CATEGORIES) {
    const Config* entry = entry_of(table, row);
    const double minutes = whole_minutes(entry).value_or(row.default_interval_min);
    const Config& written = null_if_missing(entry);
    plan.of(row.id).interval_seconds = std::max(minutes, 1.0) * 60.0;
    plan.of(row.id).interval_text =
        written.is_string() ? written.get<std::string>() : written.dump();
  }
}

// The field's number, else the recorded entry (cut toward zero), else the category's default
// when that entry is no number; never below 1, and no upper limit.
void write_intervals(const SchedulePlan& plan, Config& table) {
  for (const Category& row : CATEGORIES) {
    Config& entry = table[row.key];
    const std::int64_t minutes =
        read_interval(plan.of(row.id).interval_text)
            .value_or(recorded_minutes(entry).value_or(row.default_interval_min));
    entry = std::max<std::int64_t>(minutes, 1);
  }
}

Config on(const Category&) {
  return true;
}

Config off() {
  return false;
}

// A missing entry means no working hours, and nothing to say.
void read_work_hours_value(const Config* value, SchedulePlan& plan) {
  if (value == nullptr)
    return;
  WorkHoursReading reading = read_work_hours(*value);
  plan.work_hours = reading.hours;
  plan.unreadable_work_hours = std::move(reading.unreadable);
}

void write_work_hours_value(const SchedulePlan& plan, Config& value) {
  value = work_hours_entry(plan.work_hours);
}

// English only for exactly "en": a typo keeps the program readable to whoever wrote the file
// in Russian, the default.
void read_language(const Config* value, SchedulePlan& plan) {
  plan.language = value != nullptr && *value == "en" ? Language::english : Language::russian;
}

// A window only for exactly "window": anything else keeps today's notifications.
void read_remind_with(const Config* value, SchedulePlan& plan) {
  plan.remind_with =
      value != nullptr && *value == "window" ? RemindWith::window : RemindWith::notification;
}

void write_remind_with(const SchedulePlan& plan, Config& value) {
  value = plan.remind_with == RemindWith::window ? "window" : "notification";
}

constexpr std::array SCHEMA = {
    SettingKey{"intervals_min", Scope::per_category, per_category<default_interval>, read_intervals,
               write_intervals, WrittenBy::settings_window},
    SettingKey{"enabled", Scope::per_category, per_category<on>,
               read_category_switches<&CategoryPlan::enabled>,
               write_category_switches<&CategoryPlan::enabled>, WrittenBy::settings_window},
    SettingKey{"autostart", Scope::value, off, read_switch<&SchedulePlan::autostart, false>,
               write_switch<&SchedulePlan::autostart>, WrittenBy::settings_window},
    SettingKey{"paused", Scope::value, off, read_switch<&SchedulePlan::paused, false>,
               write_switch<&SchedulePlan::paused>, WrittenBy::tray_menu},
    // Reminders wait while the person is busy unless the entry is there and counts as off.
    SettingKey{"hold_when_busy", Scope::value, nullptr,
               read_switch<&SchedulePlan::hold_when_busy, true>,
               write_switch<&SchedulePlan::hold_when_busy>, WrittenBy::settings_window},
    SettingKey{"work_hours", Scope::value, nullptr, read_work_hours_value, write_work_hours_value,
               WrittenBy::settings_window},
    SettingKey{"remind_with", Scope::value, nullptr, read_remind_with, write_remind_with,
               WrittenBy::settings_window},
    SettingKey{"language", Scope::value, nullptr, read_language, nullptr, WrittenBy::person},
};

constexpr bool names_are_unique() {
  for (std::size_t i = 0; i < SCHEMA.size(); ++i) {
    for (std::size_t other = 0; other < i; ++other) {
      if (SCHEMA[other].name == SCHEMA[i].name)
        return false;
    }
  }
  return true;
}

static_assert(names_are_unique(), "a key of the settings file has one row");

}  // namespace

std::span<const SettingKey> settings_schema() {
  return SCHEMA;
}

const SettingKey* find_setting(std::string_view name) {
  const auto row = std::find_if(SCHEMA.begin(), SCHEMA.end(),
                                [&](const SettingKey& key) { return key.name == name; });
  return row == SCHEMA.end() ? nullptr : &*row;
}

}  // namespace tessaloon

/*
 * Carries the settings record into the window's fields and back. window_fields reads each entry
 * tolerantly, so missing ones still give a field. store_window_fields writes the fields back,
 * passing each interval text through interval_to_store, which falls back to the recorded number
 * and then to the category's default.
 */
#include "settings/window_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "settings/keys.h"
#include "settings/number_text.h"
#include "settings/work_hours.h"

namespace tessaloon {

namespace {

std::optional<std::int64_t> recorded_minutes(const Config& recorded) {
  if (recorded.is_number_integer() || recorded.is_number_unsigned()) {
    // Converting a larger unsigned value to a signed one would wrap to a negative number.
    if (recorded.is_number_unsigned() &&
        recorded.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return recorded.get<std::int64_t>();
  }
  if (recorded.is_number_float()) {
    const double minutes = std::trunc(recorded.get<double>());
    // 2^63 is exact as a double while INT64_MAX is not, so the upper bound is exclusive and the
    // lower inclusive.
    constexpr double LIMIT = 0x1p63;
    if (std::isfinite(minutes) && minutes >= -LIMIT && minutes < LIMIT) {
      return static_cast<std::int64_t>(minutes);
    }
  }
  return std::nullopt;
}

// A missing entry shows as null.
const Config& entry_or_null(const Config* entry) {
  static const Config* const null = new Config();
  return entry != nullptr ? *entry : *null;
}

}  // namespace

WindowFields window_fields(const Config& record) {
  WindowFields fields;
  for (const Category& row : CATEGORIES) {
    fields.categories[index_of(row.id)] = {
        counts_as_on(entry_or_null(table_entry(record, KEY_ENABLED, row.key))),
        interval_field_text(entry_or_null(table_entry(record, KEY_INTERVALS, row.key)))};
  }
  const auto autostart = record.find(KEY_AUTOSTART);
  fields.autostart = autostart != record.end() && counts_as_on(*autostart);
  const auto hold = record.find(KEY_HOLD_WHEN_BUSY);
  // Missing means on here, unlike autostart above.
  fields.hold_when_busy = hold == record.end() || counts_as_on(*hold);
  fields.work_hours = read_work_hours(record);
  return fields;
}

void store_window_fields(Config& record, const WindowFields& fields) {
  for (const Category& row : CATEGORIES) {
    const CategoryFields& shown = fields.categories[index_of(row.id)];
    record[KEY_ENABLED][row.key] = shown.enabled;
    // A missing entry is created as null. The reference is used up before another member is added
    // to the record, which could move the entries.
    Config& interval = record[KEY_INTERVALS][row.key];
    interval = interval_to_store(shown.interval_text, interval, row.default_interval_min);
  }
  record[KEY_AUTOSTART] = fields.autostart;
  record[KEY_HOLD_WHEN_BUSY] = fields.hold_when_busy;
  record[KEY_WORK_HOURS] = work_hours_entry(fields.work_hours);
}

// "7.9" stores 7 and "-3" stores 1. For "abc" a recorded 45.5 gives 45, while a recorded string
// gives the default, since recorded_minutes takes only numbers.
std::int64_t interval_to_store(std::string_view field_text, const Config& recorded,
                               std::int64_t default_minutes) {
  const std::int64_t minutes =
      read_interval(field_text).value_or(recorded_minutes(recorded).value_or(default_minutes));
  return std::max<std::int64_t>(minutes, 1);
}

// A string is shown raw because dump would put quotes around it. A missing entry shows as "null",
// which interval_to_store turns into the default if left unedited.
std::string interval_field_text(const Config& recorded) {
  return recorded.is_string() ? recorded.get<std::string>() : recorded.dump();
}

}  // namespace tessaloon

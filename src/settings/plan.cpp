#include "settings/plan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/keys.h"
#include "settings/number_text.h"
#include "settings/work_hours.h"

namespace tessaloon {

namespace {

// A missing entry counts as null, so as off.
bool entry_counts_as_on(const Config* value) {
  return value != nullptr && counts_as_on(*value);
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

// Whole minutes of an interval entry, or nothing when it cannot be converted.
std::optional<double> whole_minutes(const Config* value) {
  if (value == nullptr)
    return std::nullopt;
  if (value->is_boolean())
    return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number())
    return std::trunc(value->get<double>());
  if (value->is_string())
    return parse_whole_decimal(value->get_ref<const std::string&>());
  return std::nullopt;
}

// An entry that cannot be converted takes the category's default, so a typo in the file does not
// silently end that category's reminders.
double interval_seconds(const Config* entry, const Category& row) {
  const double minutes = whole_minutes(entry).value_or(row.default_interval_min);
  return std::max(minutes, 1.0) * 60.0;
}

}  // namespace

SchedulePlan read_schedule_plan(const Config& record) {
  SchedulePlan plan;
  plan.paused = is_paused(record);
  const auto hold = record.find(KEY_HOLD_WHEN_BUSY);
  plan.hold_when_busy = hold == record.end() || counts_as_on(*hold);
  for (const Category& row : CATEGORIES) {
    plan.of(row.id) = {entry_counts_as_on(table_entry(record, KEY_ENABLED, row.key)),
                       interval_seconds(table_entry(record, KEY_INTERVALS, row.key), row)};
  }
  plan.work_hours = read_work_hours(record);
  return plan;
}

PlanSource plan_source(std::shared_ptr<SharedConfig> shared) {
  return [shared = std::move(shared)] { return read_schedule_plan(shared->read().cfg); };
}

}  // namespace tessaloon

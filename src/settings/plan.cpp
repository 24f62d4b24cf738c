/*
 * Moves settings between the JSON record and SchedulePlan by walking the schema, whose rows do the
 * converting. The pause functions go through the same plan.
 */
#include "settings/plan.h"

#include <utility>

namespace tessaloon {

SchedulePlan read_schedule_plan(const Config& record) {
  SchedulePlan plan;
  for (const SettingKey& key : settings_schema()) {
    const auto value = record.find(key.name);
    // A missing key is passed as null, so its row decides the default.
    key.read(value == record.end() ? nullptr : &*value, plan);
  }
  return plan;
}

void write_plan(Config& record, const SchedulePlan& plan, WrittenBy writer) {
  for (const SettingKey& key : settings_schema()) {
    if (key.written_by == writer)
      key.write(plan, record[key.name]);
  }
}

bool is_paused(const Config& record) {
  return read_schedule_plan(record).paused;
}

void toggle_paused(Config& record) {
  set_paused(record, !is_paused(record));
}

void set_paused(Config& record, bool paused) {
  SchedulePlan plan = read_schedule_plan(record);
  plan.paused = paused;
  write_plan(record, plan, WrittenBy::tray_menu);
}

PlanSource plan_source(std::shared_ptr<SharedConfig> shared) {
  // The temporary view holds the record's lock until the plan is built.
  return [shared = std::move(shared)] { return read_schedule_plan(shared->read().cfg); };
}

}  // namespace tessaloon

#pragma once

#include <functional>
#include <memory>

#include "reminders/categories.h"
#include "reminders/work_hours.h"
#include "settings/config.h"

namespace tessaloon {

struct CategoryPlan {
  bool enabled = false;
  double interval_seconds = 0;
};

// What the countdowns step on: the settings record as the scheduler takes it.
struct SchedulePlan {
  bool paused = false;         // the lasting pause of the record
  bool hold_when_busy = true;  // reminders wait while the person is busy
  PerCategory<CategoryPlan> categories{};
  WorkHours work_hours;

  CategoryPlan& of(CategoryId id) { return categories[index_of(id)]; }
  const CategoryPlan& of(CategoryId id) const { return categories[index_of(id)]; }
};

// The plan a record gives. A category is on when its "enabled" entry counts as on (a missing
// entry as null, so off); its interval is the entry's whole minutes, at least 1, or the
// category's default when the entry cannot be converted. Reminders wait while the person is busy
// unless the record's "hold_when_busy" entry is there and counts as off. Never fails, whatever the
// record holds.
SchedulePlan read_schedule_plan(const Config& record);

// Gives the plan of the moment; may throw, as reading the record may.
using PlanSource = std::function<SchedulePlan()>;

// The plan of the shared record, which is locked only while it is read.
PlanSource plan_source(std::shared_ptr<SharedConfig> shared);

}  // namespace tessaloon

#pragma once

#include <string>

#include "reminders/scheduler.h"
#include "settings/plan.h"
#include "texts.h"

namespace tessaloon {

// The status as one JSON object on one line, for scripts: "paused" (either pause), "paused_until"
// (the local ISO time a timed pause ends, else null), "held_by" (the tooltip's line of why
// reminders wait, else null), "outside_hours_until" (the local ISO time the working hours start
// next, else null), and "categories", by key in catalog order: "enabled", "interval_min" and
// "next_in_s" (null while disabled). Lines in the language that localized gives.
std::string status_json(const SchedulerStatus& status, const SchedulePlan& plan,
                        const Translate& localized);

}  // namespace tessaloon

#pragma once

#include "reminders/work_hours.h"
#include "settings/config.h"

namespace tessaloon {

// The record's "work_hours" entry: {"enabled", "days" as ISO weekday numbers, "from" and "to" as
// local "HH:MM"}. Missing, or any part malformed: switched off (the other parts at their
// defaults, so that the settings window opens with sound values).
WorkHours read_work_hours(const Config& record);

// The entry Save writes for the hours.
Config work_hours_entry(const WorkHours& hours);

}  // namespace tessaloon

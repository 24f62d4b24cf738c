#pragma once

#include "reminders/work_hours.h"
#include "settings/config.h"

namespace tessaloon {

// The hours an entry of the settings file gives: {"enabled", "days" as ISO weekday numbers, "from"
// and "to" as local "HH:MM"}. Any part malformed: switched off (the other parts at their defaults,
// so that the settings window opens with sound values).
WorkHours read_work_hours(const Config& entry);

// The entry that gives the hours back.
Config work_hours_entry(const WorkHours& hours);

}  // namespace tessaloon

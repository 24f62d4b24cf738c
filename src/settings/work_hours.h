#pragma once

#include <optional>
#include <string>

#include "reminders/work_hours.h"
#include "settings/config.h"

namespace tessaloon {

struct WorkHoursReading {
  WorkHours hours;
  // The first part that could not be read, as the file writes it ("from": "25:00"), or the whole
  // entry when it is no object; nothing when every part was read.
  std::optional<std::string> unreadable;
};

// The hours an entry of the settings file gives: {"enabled" as true or false, "days" as ISO
// weekday numbers, "from" and "to" as local "HH:MM"}. Any part malformed: switched off (the other
// parts at their defaults, so that the settings window opens with sound values).
WorkHoursReading read_work_hours(const Config& entry);

// What a person is told of an entry whose part could not be read.
std::string unreadable_work_hours_line(const std::string& part, const Translate& localized);

// The entry that gives the hours back.
Config work_hours_entry(const WorkHours& hours);

}  // namespace tessaloon

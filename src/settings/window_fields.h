#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reminders/categories.h"
#include "reminders/work_hours.h"
#include "settings/config.h"

namespace tessaloon {

// What a category's row of the settings window shows: its check box and its interval field.
struct CategoryFields {
  bool enabled = false;
  std::string interval_text;
};

// What the settings window's fields show, and what Save takes from them.
struct WindowFields {
  PerCategory<CategoryFields> categories{};
  bool autostart = false;
  bool hold_when_busy = true;
  WorkHours work_hours;
};

// The fields for the record: a check box is on when its entry counts as on, an interval field
// holds its entry as written (a text as itself, anything else as JSON: "abc", "12.5", "null"). A
// missing entry shows as null. The busy hold's switch is on when its entry counts as on, or is
// missing; the working hours as read_work_hours reads them.
WindowFields window_fields(const Config& record);

// What Save writes into the record: each check box as true or false, each interval as
// interval_to_store gives it, the autostart switch, then (after "paused") the busy hold's switch
// and the working hours.
void store_window_fields(Config& record, const WindowFields& fields);

// What Save stores for a category: the field's number, else the record's current entry (cut
// toward zero), else default_minutes when that entry is no number; never below 1.
std::int64_t interval_to_store(std::string_view field_text, const Config& recorded,
                               std::int64_t default_minutes);

// The text an interval field opens with for the record's entry.
std::string interval_field_text(const Config& recorded);

}  // namespace tessaloon

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "texts.h"

namespace tessaloon {

inline constexpr int MINUTES_PER_DAY = 24 * 60;

// The hours reminders are shown in: on the ticked weekdays, from one local time of day to
// another. A range whose end is at or before its start runs past midnight and belongs to the day
// it starts on.
struct WorkHours {
  bool enabled = false;
  std::array<bool, 7> days{true, true, true, true, true, false, false};  // Monday first
  int from_minute = 9 * 60;  // minutes since local midnight
  int to_minute = 18 * 60;
  bool operator==(const WorkHours&) const = default;
};

// A moment as the local clock shows it.
struct LocalMoment {
  int iso_weekday = 1;  // 1 = Monday … 7 = Sunday
  int minute = 0;       // minutes since local midnight
};

// The local clock's reading of a wall-clock moment; read anew at each wake, so that a change of
// daylight-saving time or a clock set by hand takes effect without any arithmetic of hours.
using LocalMomentOf = std::function<LocalMoment(double wall_seconds)>;

// The next start of working hours, as the local clock will show it.
struct NextStart {
  int iso_weekday = 1;
  int minute = 0;
  bool within_a_day = false;  // no more than 24 hours of local time ahead
  bool operator==(const NextStart&) const = default;
};

// Outside working hours: when they start next, or nothing when no day is ticked.
struct OffHours {
  std::optional<NextStart> next_start;
  bool operator==(const OffHours&) const = default;
};

// Where the moment stands: nothing while reminders may be shown (inside the hours, or the hours
// switched off).
std::optional<OffHours> off_hours(const WorkHours& hours, LocalMoment now);

// The local reading of the system's time zone.
LocalMoment system_local_moment(double wall_seconds);

// A time of day as "HH:MM", 24-hour.
std::string time_of_day_text(int minute);

// Monday's "Пн" … Sunday's "Вс".
SourceText weekday_short_name(int iso_weekday);

}  // namespace tessaloon

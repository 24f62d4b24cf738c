#pragma once

#include <ctime>
#include <string>

namespace tessaloon::platform {

// Wall-clock readings are seconds since the epoch, with fractions.

// The broken-down local time of a moment; the only part that differs between the systems.
std::tm to_local_tm(std::time_t time);

// Makes the C library read the system's time zone again: its conversions read it once on their
// own, so a zone changed while the program runs would never be followed.
void follow_time_zone();

// The first moment of the next local day after the reading.
double next_local_midnight(double wall_seconds);

// The reading's local time of day as "HH:MM", 24-hour.
std::string local_hh_mm(double wall_seconds);

// The reading's local date and time as ISO 8601 without a zone, "2025-03-30T14:05:00".
std::string local_iso_time(double wall_seconds);

// The next moment after the reading whose local time is that ISO weekday (1 Monday) and minute
// of the day.
double next_local_weekday_minute(double wall_seconds, int iso_weekday, int minute);

}  // namespace tessaloon::platform

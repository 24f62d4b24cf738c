/*
 * Works out from a local weekday and minute whether the working hours are off and when they start
 * next. off_hours reads no clock: system_local_moment supplies the moment it takes. The remaining
 * functions turn minutes and weekdays into text.
 */
#include "reminders/work_hours.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/local_time.h"

namespace tessaloon {

namespace {

// iso_weekday must be 1 to 7, since it indexes the array unchecked.
bool ticked(const WorkHours& hours, int iso_weekday) {
  return hours.days[static_cast<std::size_t>(iso_weekday - 1)];
}

int weekday_after(int iso_weekday, int days) {
  return (iso_weekday - 1 + days) % 7 + 1;
}

// Equal ends count as crossing, so 09:00 to 09:00 lasts 24 hours.
bool crosses_midnight(const WorkHours& hours) {
  return hours.to_minute <= hours.from_minute;
}

bool inside(const WorkHours& hours, LocalMoment now) {
  const bool started_today = ticked(hours, now.iso_weekday) && now.minute >= hours.from_minute &&
                             (crosses_midnight(hours) || now.minute < hours.to_minute);
  // With 22:00 to 06:00 ticked on Friday, Saturday 05:00 is inside: six days on from Saturday is
  // Friday, and 300 < 360.
  const bool runs_on_from_yesterday = crosses_midnight(hours) &&
                                      ticked(hours, weekday_after(now.iso_weekday, 6)) &&
                                      now.minute < hours.to_minute;
  return started_today || runs_on_from_yesterday;
}

std::optional<NextStart> next_start(const WorkHours& hours, LocalMoment now) {
  // Day 7 is today's weekday again, needed when only today is ticked and its start has passed.
  for (int ahead = 0; ahead <= 7; ++ahead) {
    const int weekday = weekday_after(now.iso_weekday, ahead);
    if (!ticked(hours, weekday) || (ahead == 0 && hours.from_minute <= now.minute))
      continue;
    const int minutes_ahead = ahead * MINUTES_PER_DAY + hours.from_minute - now.minute;
    return NextStart{weekday, hours.from_minute, minutes_ahead <= MINUTES_PER_DAY};
  }
  return std::nullopt;
}

}  // namespace

std::optional<OffHours> off_hours(const WorkHours& hours, LocalMoment now) {
  if (!hours.enabled || inside(hours, now))
    return std::nullopt;
  return OffHours{next_start(hours, now)};
}

LocalMoment system_local_moment(double wall_seconds) {
  // floor also rounds times before the epoch down, where the cast alone would cut toward zero.
  const std::tm local = platform::to_local_tm(static_cast<std::time_t>(std::floor(wall_seconds)));
  return {local.tm_wday == 0 ? 7 : local.tm_wday, local.tm_hour * 60 + local.tm_min};
}

std::string time_of_day_text(int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 100, minute % 60);
  return text;
}

SourceText weekday_short_name(int iso_weekday) {
  static constexpr SourceText NAMES[] = {USER_TEXT("Weekday", "Пн"), USER_TEXT("Weekday", "Вт"),
                                         USER_TEXT("Weekday", "Ср"), USER_TEXT("Weekday", "Чт"),
                                         USER_TEXT("Weekday", "Пт"), USER_TEXT("Weekday", "Сб"),
                                         USER_TEXT("Weekday", "Вс")};
  return NAMES[(iso_weekday - 1) % 7];
}

}  // namespace tessaloon

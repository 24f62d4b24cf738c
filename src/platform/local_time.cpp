#include "platform/local_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tessaloon::platform {

namespace {

std::time_t whole_seconds(double wall_seconds) {
  return static_cast<std::time_t>(std::floor(wall_seconds));
}

}  // namespace

double next_local_midnight(double wall_seconds) {
  std::tm day = to_local_tm(whole_seconds(wall_seconds));
  day.tm_hour = 0;
  day.tm_min = 0;
  day.tm_sec = 0;
  day.tm_mday += 1;
  day.tm_isdst = -1;  // the next day may keep other daylight-saving time
  const std::time_t midnight = std::mktime(&day);
  // A reading the C library cannot convert: a day from now is the nearest sound answer.
  return midnight == static_cast<std::time_t>(-1) ? wall_seconds + 24 * 60 * 60
                                                  : static_cast<double>(midnight);
}

std::string local_hh_mm(double wall_seconds) {
  const std::tm local = to_local_tm(whole_seconds(wall_seconds));
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
  return text;
}

std::string local_iso_time(double wall_seconds) {
  const std::tm local = to_local_tm(whole_seconds(wall_seconds));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

double next_local_weekday_minute(double wall_seconds, int iso_weekday, int minute) {
  std::tm moment = to_local_tm(whole_seconds(wall_seconds));
  const int today = moment.tm_wday == 0 ? 7 : moment.tm_wday;
  int days_ahead = (iso_weekday - today + 7) % 7;
  if (days_ahead == 0 && minute <= moment.tm_hour * 60 + moment.tm_min) {
    days_ahead = 7;
  }
  moment.tm_mday += days_ahead;
  moment.tm_hour = minute / 60;
  moment.tm_min = minute % 60;
  moment.tm_sec = 0;
  moment.tm_isdst = -1;  // that day may keep other daylight-saving time
  return static_cast<double>(std::mktime(&moment));
}

}  // namespace tessaloon::platform

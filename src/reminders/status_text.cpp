#include "reminders/status_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/local_time.h"
#include "reminders/categories.h"

namespace tessaloon {

namespace {

// Whole minutes to go, rounded up and at least 1, written without a fraction or exponent.
std::string minutes_to_go(double due, double now) {
  const double minutes = std::max(1.0, std::ceil((due - now) / 60));
  if (!std::isfinite(minutes))
    return "∞";  // an interval too long to write out
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", minutes);
  return text;
}

std::string off_hours_line(const OffHours& off) {
  std::string line = "Вне рабочего времени";
  if (!off.next_start)
    return line;
  line += " до ";
  if (!off.next_start->within_a_day)
    line += std::string(weekday_short_name(off.next_start->iso_weekday)) + " ";
  return line + time_of_day_text(off.next_start->minute);
}

}  // namespace

std::vector<std::string> status_lines(const SchedulerStatus& status) {
  if (status.paused)
    return {"На паузе"};
  if (status.timed_pause) {
    if (status.timed_pause->until_end_of_day)
      return {"Пауза до конца дня"};
    return {"Пауза до " + platform::local_hh_mm(status.timed_pause->end)};
  }
  if (status.off_hours)
    return {off_hours_line(*status.off_hours)};
  if (status.countdowns.empty())
    return {"Все напоминания выключены"};
  std::vector<std::string> lines;
  if (status.holding)
    lines.emplace_back(status.holding->waiting_line);
  for (const CategoryCountdown& countdown : status.countdowns) {
    lines.push_back(std::string(category(countdown.category).heading) + " — через " +
                    minutes_to_go(countdown.due, status.now) + " мин");
  }
  return lines;
}

}  // namespace tessaloon

/*
 * Puts the status into words for the tooltip. status_lines returns at the first state that stops
 * the reminders altogether, so the countdown lines are reached only when none applies. A hold is
 * different: its line goes above the countdowns and leaves them in place.
 */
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
  // 61 seconds to go give 2 minutes, and an overdue reminder still reads 1.
  const double minutes = std::max(1.0, std::ceil((due - now) / 60));
  if (!std::isfinite(minutes))
    return "∞";  // an interval too long to write out
  // The largest finite double has 309 digits before the point, so with %.0f any finite value fits.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", minutes);
  return text;
}

// The weekday is named only when the next start is more than a day off, where a time alone would
// be ambiguous; with no next start the line names no time.
std::string off_hours_line(const OffHours& off, const Translate& localized) {
  if (!off.next_start)
    return localized(USER_TEXT("Tooltip", "Вне рабочего времени"));
  const std::string start = time_of_day_text(off.next_start->minute);
  if (off.next_start->within_a_day)
    return fill_in(localized(USER_TEXT("Tooltip", "Вне рабочего времени до %1")), {start});
  return fill_in(localized(USER_TEXT("Tooltip", "Вне рабочего времени до %1 %2")),
                 {localized(weekday_short_name(off.next_start->iso_weekday)), start});
}

}  // namespace

std::vector<std::string> status_lines(const SchedulerStatus& status, const Translate& localized) {
  if (status.paused)
    return {localized(USER_TEXT("Tooltip", "На паузе"))};
  if (status.timed_pause) {
    if (status.timed_pause->until_end_of_day)
      return {localized(USER_TEXT("Tooltip", "Пауза до конца дня"))};
    return {fill_in(localized(USER_TEXT("Tooltip", "Пауза до %1")),
                    {platform::local_hh_mm(status.timed_pause->end)})};
  }
  if (status.off_hours)
    return {off_hours_line(*status.off_hours, localized)};
  if (status.countdowns.empty())
    return {localized(USER_TEXT("Tooltip", "Все напоминания выключены"))};
  std::vector<std::string> lines;
  if (status.holding)
    lines.push_back(localized(status.holding->waiting_line));
  // Translated once, then filled in anew for each category.
  const std::string countdown_line = localized(USER_TEXT("Tooltip", "%1 — через %2 мин"));
  for (const CategoryCountdown& countdown : status.countdowns) {
    lines.push_back(fill_in(countdown_line, {localized(category(countdown.category).heading),
                                             minutes_to_go(countdown.due, status.now)}));
  }
  return lines;
}

}  // namespace tessaloon

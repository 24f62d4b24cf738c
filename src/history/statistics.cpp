/*
 * Turns the history's day counts into the figures of the statistics. read_figures walks them from
 * today backwards, collecting the last days for the chart and feeding DoneStreak, and stops once
 * neither needs more. DoneStreak judges a date only when the next one arrives, so days() has to
 * settle the last one itself.
 */
#include "history/statistics.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace tessaloon {

namespace {

std::chrono::sys_days parse_date(std::string_view date) {
  int year = 0;
  unsigned month = 0, day = 0;
  if (std::sscanf(std::string(date).c_str(), "%4d-%2u-%2u", &year, &month, &day) != 3) {
    throw std::invalid_argument("not a YYYY-MM-DD date: " + std::string(date));
  }
  return std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(day)};
}

}  // namespace

std::string days_before(std::string_view date, int days) {
  const std::chrono::year_month_day earlier{parse_date(date) - std::chrono::days(days)};
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(earlier.year()),
                static_cast<unsigned>(earlier.month()), static_cast<unsigned>(earlier.day()));
  return text.data();
}

Tally tally_of(const std::vector<DayCount>& counts, std::string_view date,
               std::string_view category) {
  Tally tally;
  for (const DayCount& count : counts) {
    if (count.local_date == date && count.category == category) {
      tally.shown += count.shown;
      tally.done += count.done;
    }
  }
  return tally;
}

// _over is set from the member, not the parameter, which has been moved from by then; this needs
// _enabled declared before _over.
DoneStreak::DoneStreak(std::vector<std::string> enabled, std::string today)
    : _enabled(std::move(enabled)), _today(std::move(today)), _over(_enabled.empty()) {}

bool DoneStreak::take(const DayCount& count) {
  if (_over) {
    return false;
  }
  if (count.local_date != _date) {
    if (!_date.empty()) {
      // With today unfinished, yesterday complete and the day before incomplete, the run is 1:
      // today is passed over, yesterday counts and the third date ends it.
      if (date_complete()) {
        ++_days;
      } else if (_date != _today) {
        _over = true;
        return false;
      }
    }
    _date = count.local_date;
    _done_on_date.clear();
  }
  if (count.done > 0) {
    _done_on_date.push_back(count.category);
  }
  return true;
}

int DoneStreak::days() const {
  // No later call has judged the last date taken, so it is added here unless the run is already
  // over.
  return _days + (!_over && !_date.empty() && date_complete() ? 1 : 0);
}

bool DoneStreak::date_complete() const {
  return std::all_of(_enabled.begin(), _enabled.end(), [&](const std::string& category) {
    return std::find(_done_on_date.begin(), _done_on_date.end(), category) != _done_on_date.end();
  });
}

StatisticsFigures read_figures(const History& history, const std::string& today,
                               const std::vector<std::string>& enabled) {
  StatisticsFigures figures;
  const std::string week_starts = days_before(today, DAYS_SHOWN - 1);
  DoneStreak streak(enabled, today);
  figures.state = history.each_day_back_from(today, [&](const DayCount& count) {
    figures.empty = false;
    const bool in_week = count.local_date >= week_starts;
    if (in_week) {
      figures.week.push_back(count);
    }
    // take comes first so that || cannot skip it: the streak has to see the week's rows as well.
    return streak.take(count) || in_week;
  });
  figures.streak = streak.days();
  return figures;
}

}  // namespace tessaloon

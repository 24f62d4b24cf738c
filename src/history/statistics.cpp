/*
 * Works out figures from the per-day, per-category counts of the history: a day's tally and the
 * run of days on which every enabled category was done. Dates stay YYYY-MM-DD strings, parsed only
 * for day arithmetic.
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

// One done reminder in each enabled category is enough, however many were shown.
bool every_category_done(const std::vector<DayCount>& counts, std::string_view date,
                         const std::vector<std::string>& enabled) {
  return std::all_of(enabled.begin(), enabled.end(), [&](const std::string& category) {
    return tally_of(counts, date, category).done > 0;
  });
}

}  // namespace

std::string days_before(std::string_view date, int days) {
  // Subtracting on a day count crosses months and leap years correctly: one day before 2025-03-01
  // is 2025-02-28.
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

int done_streak(const std::vector<DayCount>& counts, const std::vector<std::string>& enabled,
                std::string_view today) {
  // With no categories each date would pass the test below, so the streak is zero instead.
  if (enabled.empty()) {
    return 0;
  }
  std::vector<std::string> dates;
  for (const DayCount& count : counts) {
    // Zero-padded dates compare as text in calendar order; later dates than today are left out.
    if (count.local_date <= today) {
      dates.push_back(count.local_date);
    }
  }
  std::sort(dates.begin(), dates.end(), std::greater<>());
  // A date appears once per category, and unique() drops only neighbours, hence the sort first.
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  int streak = 0;
  for (const std::string& date : dates) {
    if (every_category_done(counts, date, enabled)) {
      ++streak;
    } else if (date != today) {
      break;
    }
  }
  return streak;
}

}  // namespace tessaloon

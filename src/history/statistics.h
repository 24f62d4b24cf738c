#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/history.h"

namespace tessaloon {

// The local date the given number of days before a YYYY-MM-DD date (negative: after).
std::string days_before(std::string_view date, int days);

struct Tally {
  int shown = 0;
  int done = 0;

  bool operator==(const Tally&) const = default;
};

// One category's reminders on one local date.
Tally tally_of(const std::vector<DayCount>& counts, std::string_view date,
               std::string_view category);

// The days in a row, up to today, on which every category of enabled had a reminder done, from
// counts taken the latest date first. Days without any reminder neither count nor break the run,
// nor does today while it is unfinished. No category enabled: none.
class DoneStreak {
 public:
  DoneStreak(std::vector<std::string> enabled, std::string today);

  // Takes the counts of one category on one date, no later than today; false once the run is
  // over, so that no more are needed.
  bool take(const DayCount& count);
  int days() const;

 private:
  bool date_complete() const;

  std::vector<std::string> _enabled;
  std::string _today;
  std::string _date;  // the date being taken
  std::vector<std::string> _done_on_date;
  int _days = 0;
  bool _over = false;
};

// How many days the statistics chart.
inline constexpr int DAYS_SHOWN = 7;

// What the statistics window shows.
struct StatisticsFigures {
  HistoryState state = HistoryState::off;
  std::vector<DayCount> week;  // the counts of the last DAYS_SHOWN days up to today
  int streak = 0;
  bool empty = true;  // no row up to today
};

// Reads the figures, as far back as they need.
StatisticsFigures read_figures(const History& history, const std::string& today,
                               const std::vector<std::string>& enabled);

}  // namespace tessaloon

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

// The days in a row, up to today, on which every category of enabled had a reminder done. Days
// without any reminder neither count nor break the run, nor does today while it is unfinished.
// No category enabled: none.
int done_streak(const std::vector<DayCount>& counts, const std::vector<std::string>& enabled,
                std::string_view today);

}  // namespace tessaloon

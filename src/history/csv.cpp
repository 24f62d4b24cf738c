/*
 * Turns history rows into CSV text. append_csv_line() builds on the other two functions: the time
 * goes through iso_utc(), the remaining fields through csv_field().
 */
#include "history/csv.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace tessaloon {

std::string iso_utc(std::int64_t time) {
  using namespace std::chrono;
  const sys_seconds moment{seconds(time)};
  // floor rounds towards the past, so the time of day is never negative: -1 gives 1969-12-31 and
  // 23:59:59.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss clock{moment - day};
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text.data();
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') {
      quoted += '"';
    }
    quoted += c;
  }
  return quoted += '"';
}

void append_csv_line(std::string& out, const HistoryRow& row) {
  // The formatted time needs no quoting. The outcome stays out of the loop because no comma may
  // follow the last field.
  for (const std::string& field :
       {iso_utc(row.time), csv_field(row.local_date), csv_field(row.category), csv_field(row.item),
        csv_field(row.shown_by)}) {
    out += field;
    out += ',';
  }
  out += csv_field(row.outcome);
  out += "\r\n";
}

}  // namespace tessaloon

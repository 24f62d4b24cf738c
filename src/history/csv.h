#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "history/history.h"

namespace tessaloon {

// A moment as ISO 8601 UTC: 2025-03-30T01:59:00Z.
std::string iso_utc(std::int64_t time);

// One CSV field, quoted as RFC 4180 asks where it holds a comma, a quote or a line end.
std::string csv_field(std::string_view text);

// The rows as CSV with the header time,local_date,category,item,shown_by,outcome; CRLF line ends.
void write_csv(const std::vector<HistoryRow>& rows, std::ostream& out);

}  // namespace tessaloon

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "history/history.h"

namespace tessaloon {

// A moment as ISO 8601 UTC: 2025-03-30T01:59:00Z.
std::string iso_utc(std::int64_t time);

// One CSV field, quoted as RFC 4180 asks where it holds a comma, a quote or a line end.
std::string csv_field(std::string_view text);

// The first line of the history's CSV; every line ends in CRLF.
inline constexpr std::string_view CSV_HEADER = "time,local_date,category,item,shown_by,outcome\r\n";

// Leads the CSV the statistics window saves, so that a spreadsheet reads it as UTF-8; the export
// on standard output goes without, for scripts.
inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Appends the row's line to out.
void append_csv_line(std::string& out, const HistoryRow& row);

}  // namespace tessaloon

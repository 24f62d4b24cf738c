/*
 * Pins the exact text of the CSV export: when a field is quoted, how a moment is written, and how
 * header and rows join into lines.
 */
#include "history/csv.h"

#include <gtest/gtest.h>

namespace tessaloon {
namespace {

// A comma, a quote, or either line-end character brings quotes, and inner quotes are doubled, so a
// lone quote becomes four. Spaces and Cyrillic letters bring none.
TEST(Csv, FieldsAreQuotedAsRfc4180AsksAndOnlyThen) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"Наклоны головы", "Наклоны головы"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" spaced ", " spaced "},
  };
  for (const auto& [text, field] : cases) {
    EXPECT_EQ(csv_field(text), field) << text;
  }
}

// Covers the epoch, a leap day and a moment before 1970.
TEST(Csv, TimesAreIso8601Utc) {
  EXPECT_EQ(iso_utc(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(iso_utc(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(iso_utc(1743299999), "2025-03-30T01:59:59Z");
  EXPECT_EQ(iso_utc(-1), "1969-12-31T23:59:59Z");
}

TEST(Csv, TheHeaderThenOneLinePerRowWithCrlfLineEnds) {
  // The constant brings its own line end, so rows are appended directly.
  std::string out(CSV_HEADER);
  for (const HistoryRow& row :
       {HistoryRow{1743299999, "2025-03-30", "eye", "Взгляд вдаль, \"20-20-20\"", "toast", "done"},
        HistoryRow{0, "1970-01-01", "water", "Стакан", "console", "none"}}) {
    append_csv_line(out, row);
  }
  EXPECT_EQ(out,
            "time,local_date,category,item,shown_by,outcome\r\n"
            "2025-03-30T01:59:59Z,2025-03-30,eye,\"Взгляд вдаль, \"\"20-20-20\"\"\",toast,done\r\n"
            "1970-01-01T00:00:00Z,1970-01-01,water,Стакан,console,none\r\n");
}

}  // namespace
}  // namespace tessaloon

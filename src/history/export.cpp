#include <string>

#include "history/csv.h"
#include "history/history.h"
#include "history/store.h"

namespace tessaloon {

namespace {

// What is read is written on in pieces of about this size, so that memory stays flat.
constexpr std::size_t PIECE_BYTES = 64 * 1024;

// Ends the reading once the output refuses a piece.
struct OutputRefused {};

ExportEnd end_of(const sqlite::Error& error) {
  return store::is_busy(error) ? ExportEnd::busy : ExportEnd::unreadable;
}

}  // namespace

ExportOutcome export_csv(const std::filesystem::path& file,
                         const std::function<bool(std::string_view)>& write) {
  std::string piece(CSV_HEADER);
  const auto pass_on = [&] {
    if (!write(piece)) {
      throw OutputRefused{};
    }
    piece.clear();
  };
  try {
    const std::optional<sqlite::Database> db = store::open_read_only(file);
    // A file the running copy has only just made may not hold the table yet.
    if (db &&
        sqlite::text_of(db->get(), "SELECT count(*) FROM sqlite_master WHERE name = 'reminders'") !=
            "0") {
      store::each_row(db->get(), [&](const HistoryRow& row) {
        append_csv_line(piece, row);
        if (piece.size() >= PIECE_BYTES) {
          pass_on();
        }
      });
    }
    pass_on();
  } catch (const OutputRefused&) {
    return {ExportEnd::write_failed, {}};
  } catch (const store::NotARegularFile&) {
    return {ExportEnd::not_a_file, {}};
  } catch (const sqlite::Error& error) {
    return {end_of(error), error.what()};
  }
  return {ExportEnd::done, {}};
}

}  // namespace tessaloon

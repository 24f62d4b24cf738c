/*
 * Checks how a first start is recognised from the files in the settings folder, how the marker
 * that ends it is written, and what the greeting hint says. The folder tests use real temporary
 * folders, and the hint is built from a settings record through its schedule plan.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "first_run.h"
#include "paths.h"
#include "settings/config.h"
#include "support/files.h"

namespace tessaloon {
namespace {

const std::string FIRST_SENTENCE = "Значок в области уведомлений: меню по правой кнопке.";

TEST(FirstRun, OnlyAFolderWithNothingOfAnEarlierRunIsAFirstStart) {
  // Each name gets a fresh folder, which shows that any one of the three files is enough by
  // itself.
  for (const std::string_view left : {FIRST_RUN_MARKER_NAME, CONFIG_FILE_NAME, HISTORY_FILE_NAME}) {
    SCOPED_TRACE(std::string(left));
    const test::TempDir folder;
    EXPECT_TRUE(first_start_in(folder.path()));
    // An empty file will do: its presence counts, not its contents.
    test::write_bytes(folder / left, "");
    EXPECT_FALSE(first_start_in(folder.path()));
  }
}

TEST(FirstRun, TheMarkerEndsTheFirstStartAndAFailureToWriteItSaysWhyInRussian) {
  const test::TempDir folder;
  EXPECT_EQ(mark_first_run(folder.path(), as_written), std::nullopt);
  EXPECT_FALSE(first_start_in(folder.path()));

  // A plain file where the folder should be makes writing the marker inside it fail.
  const std::filesystem::path file_in_the_way = folder / "Tessaloon";
  test::write_bytes(file_in_the_way, "");
  const std::string failure = mark_first_run(file_in_the_way, as_written).value_or("");
  // The reason's words are the system's own where it calls this "path not found" (Windows).
  EXPECT_EQ(
      failure.rfind(
          "Не удалось записать файл " + (file_in_the_way / FIRST_RUN_MARKER_NAME).string(), 0),
      0u)
      << failure;
}

TEST(FirstRun, TheHintNamesTheShortestIntervalSwitchedOnAndIsNoReminder) {
  // Movement is set to 7 minutes and eye to 45 in every case. With both on the hint names 7; with
  // movement off it names 45, although 7 is still in the record; with all off it gives no time.
  const struct {
    const char* name;
    bool movement_on;
    bool eye_on;
    std::string text;
  } cases[] = {
      {"both on", true, true, FIRST_SENTENCE + " Первое напоминание — через 7 мин."},
      {"the shorter off", false, true, FIRST_SENTENCE + " Первое напоминание — через 45 мин."},
      {"all off", false, false, FIRST_SENTENCE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config record = DEFAULT_CONFIG();
    // Everything is switched off first, so that no other category's default interval can be the
    // shortest.
    for (auto& [key, on] : record["enabled"].items())
      on = false;
    record["enabled"]["movement"] = c.movement_on;
    record["enabled"]["eye"] = c.eye_on;
    record["intervals_min"]["movement"] = 7;
    record["intervals_min"]["eye"] = 45;
    const Reminder hint = first_run_hint(read_schedule_plan(record), as_written, 1000);
    EXPECT_EQ(hint.title, "Tessaloon работает");
    EXPECT_EQ(hint.message, c.text);
    // The history keeps reminders only, and no answer is awaited.
    EXPECT_FALSE(hint.category.has_value());
    // No id to answer means the hint cannot be taken for a reminder waiting for a reply.
    EXPECT_EQ(answerable_id(hint), std::nullopt);
  }
}

}  // namespace
}  // namespace tessaloon

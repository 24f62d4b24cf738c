/*
 * Checks that the language chosen in the settings reaches the texts the user sees, and that stored
 * data does not change with it. A Catalog is used in two ways here: installed, it serves the menu,
 * the toolkit and reminder texts, while its lookup is handed directly to code that takes a
 * Translate. The source texts are themselves Russian, so as_written serves as the Russian
 * reference. The tests build real menus, failure lines and history rows and compare them word for
 * word.
 */
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app.h"
#include "command_line.h"
#include "history/csv.h"
#include "platform/local_time.h"
#include "platform/tray_failure.h"
#include "settings/language.h"
#include "support/config_files.h"
#include "support/history_rows.h"
#include "ui/translations.h"
#include "ui/tray_menu.h"

namespace tessaloon {
namespace {

// The language a settings file chooses, read as the start-up reads it.
TEST(ChosenLanguage, OnlyEnChoosesEnglish) {
  // The match is exact, in case as well, and whatever else is found means Russian: a region
  // suffix, a list, null, a missing key, or a file whose top level is not an object.
  const std::vector<std::pair<std::string, Language>> cases = {
      {R"({"language": "en"})", Language::english},
      {R"({"language": "ru"})", Language::russian},
      {R"({"language": "EN"})", Language::russian},
      {R"({"language": "en-GB"})", Language::russian},
      {R"({"language": ["en"]})", Language::russian},
      {R"({"language": null})", Language::russian},
      {R"({"paused": false})", Language::russian},
      {R"(["language", "en"])", Language::russian},
  };
  test::TempDir dir;
  for (const auto& [text, expected] : cases) {
    // Overwrites the same file for each case, so every text is read through load_config from disk.
    test::write_bytes(dir.path() / "config.json", text);
    EXPECT_EQ(chosen_language(load_config(dir.path() / "config.json")), expected) << text;
  }
}

// Builds the real menu from inert parts, a clock fixed at 0 and a display that does nothing, and
// returns its labels in order. The separator's empty label is included.
std::vector<std::string> menu_labels() {
  const auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "unused.json");
  const auto scheduler = std::make_shared<Scheduler>(
      plan_source(cfg), [] { return 0.0; }, [](const Reminder&) {});
  std::vector<std::string> labels;
  for (const platform::TrayMenuEntry& entry :
       build_tray_menu(cfg, std::make_shared<CommandQueue>(), scheduler, {}, "Tessaloon")) {
    labels.push_back(entry.label);
  }
  return labels;
}

// The menu in the chosen language, and the toolkit's own texts in Russian only under Russian.
TEST(LanguageCatalog, TheMenuAndTheToolkitSpeakTheChosenLanguage) {
  struct Case {
    Language language;
    std::vector<std::string> menu;
    std::string toolkit_copy;
  };
  // The empty string in ninth place is the separator. Qt's own source texts are English, so under
  // English "&Copy" comes back unchanged.
  const std::vector<Case> cases = {
      {Language::english,
       {"Open Settings", "Exercise Library", "Statistics", "Paused", "Pause for 30 minutes",
        "Pause for 1 hour", "Pause for the rest of the day", "Resume", "", "Quit"},
       "&Copy"},
      {Language::russian,
       {"Открыть настройки", "Библиотека упражнений", "Статистика", "На паузе", "Пауза на 30 минут",
        "Пауза на 1 час", "Пауза до конца дня", "Возобновить", "", "Выход"},
       "&Копировать"},
  };
  for (const Case& c : cases) {
    Catalog catalog(c.language);
    // menu_labels takes no catalog, so the labels can change only through the installed one.
    catalog.install();
    EXPECT_EQ(menu_labels(), c.menu);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy").toStdString(), c.toolkit_copy);
  }
}

// Before any application: the usage comes from the catalog itself.
TEST(LanguageCatalog, TheUsageNeedsNoApplication) {
  // The lookup is used without installing the catalog, so the usage can be printed before a
  // QApplication exists.
  EXPECT_EQ(usage_text(Catalog(Language::english).lookup()).rfind("Usage: tessaloon [OPTION]\n", 0),
            0u);
  EXPECT_EQ(usage_text(Catalog(Language::russian).lookup()), usage_text(as_written));
}

// What standard error says as a layer given the run's catalog says it.
std::string written_to_stderr(const std::function<void()>& writing) {
  // Whatever writing does has to end without an exception, or the capture is never taken back.
  testing::internal::CaptureStderr();
  writing();
  return testing::internal::GetCapturedStderr();
}

// The lines of the layers without a catalog of their own, in the catalog they are given.
TEST(LanguageCatalog, FailureLinesOnStandardErrorSpeakTheChosenLanguage) {
  // failing receives the lookup and provokes one failure in its layer; both languages are then
  // tried with the same code.
  struct Case {
    const char* layer;
    std::function<void(const Translate&)> failing;
    std::string russian;
    std::string english;
  };
  const std::vector<Case> cases = {
      {"scheduler",
       [](const Translate& localized) {
         // The plan source throws, so the tick fails while reading the settings. It must report
         // that and return, not let the exception out.
         Scheduler scheduler([]() -> SchedulePlan { throw std::runtime_error("no record"); },
                             [] { return 0.0; }, [](const Reminder&) {});
         // Set before the tick, since the line is written during it.
         scheduler.set_text_language(localized);
         scheduler.tick();
       },
       "Не удалось прочитать настройки и часы: no record\n",
       "Could not read the settings and the clock: no record\n"},
      {"tray",
       [](const Translate& localized) {
         // The item's name is inserted as given, so «Выход» stays Russian in the English line and
         // only the sentence and the quotation marks around it change.
         platform::tray_guarded(
             localized, platform::MENU_ITEM_FAILED, [] { throw std::runtime_error("no bus"); },
             "Выход");
       },
       "Значок в области уведомлений: сбой пункта меню «Выход»: no bus\n",
       "Tray icon: the menu item \"Выход\" failed: no bus\n"},
  };
  for (const Case& c : cases) {
    for (const auto& [language, expected] :
         {std::pair{Language::russian, c.russian}, std::pair{Language::english, c.english}}) {
      // Not installed: the layer can know the language only from the lookup it is given.
      const Catalog catalog(language);
      EXPECT_EQ(written_to_stderr([&] { c.failing(catalog.lookup()); }), expected) << c.layer;
    }
  }
}

// A reminder shows in English, while the history and its export keep the Russian name.
TEST(LanguageCatalog, StoredDataStaysRussianUnderEnglish) {
  Catalog catalog(Language::english);
  // translated_text is passed below without a catalog, so it depends on this one being installed.
  catalog.install();
  test::TempDir dir;
  std::ostringstream shown;
  const auto history = std::make_shared<History>(
      HistoryOptions{dir.path() / "history.sqlite3", 1000, platform::to_local_tm, {}});
  const auto delivery = std::make_shared<Delivery>(console_display(shown), shown);
  // One delivery goes both ways: the translated text to the display and a row to the history.
  ShownRecord(delivery, history)
      .deliver(make_repeated_reminder(CategoryId::posture, 1, 1000, translated_text));
  // Closed before the file is read back, so the row is in it by then.
  history->close();

  EXPECT_EQ(shown.str().rfind("[Check your posture] 🖥️ Monitor height: The top edge", 0), 0u)
      << shown.str();
  const std::vector<HistoryRow> rows = test::stored_rows(dir.path() / "history.sqlite3");
  ASSERT_EQ(rows.size(), 1u);
  // The same item that was shown as "Monitor height" is stored under its Russian name, so a change
  // of language does not split one exercise into two in the history.
  EXPECT_EQ(rows[0].item, "Уровень монитора");
  std::string csv;
  // The export line is made from the stored row, and the installed English catalog must not alter
  // it either.
  append_csv_line(csv, rows[0]);
  EXPECT_NE(csv.find(",Уровень монитора,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace tessaloon

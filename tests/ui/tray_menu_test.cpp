/*
 * Checks the tray menu, its tooltip and greyed state, and the loading of the tray pictures,
 * without a real tray icon. The fixture builds one menu over a config record tied to a temporary
 * file, a command queue and a scheduler that runs on a fixed clock. Tests call an entry's action
 * directly and then look where its effect should land: the queue, the record, the file, the
 * scheduler, the count of rebuilds or the collected notices. The menu's and tooltip's callables
 * read the state when called, so a test can change the record in place and ask again.
 */
#include "ui/tray_menu.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/local_time.h"
#include "support/config_files.h"
#include "support/shared_record.h"
#include "support/temp_settings.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using platform::TrayMenuEntry;
using Kind = TrayMenuEntry::Kind;

// Positions in the built menu, which the tests index directly; 8 is the separator. Adding or
// moving an entry means changing these together with the list in HasTheEntriesInOrder.
constexpr std::size_t PAUSE = 3, HALF_HOUR = 4, HOUR = 5, REST_OF_DAY = 6, RESUME = 7, EXIT = 9;

// Stands in for the tray facility: counts the menu rebuilds an action asks for.
class RebuildCounter : public platform::TrayIcon {
 public:
  void run() override {}
  void stop() override {}
  void update_menu() override { ++rebuilds; }
  void update_status() override {}
  int rebuilds = 0;
};

using test::paused_of;
using test::read_bytes;
using test::TempSettings;

class TrayMenu : public ::testing::Test {
 protected:
  TempSettings settings;
  // Declared after settings and before scheduler because members are initialised in this order and
  // each one uses those above it.
  std::shared_ptr<SharedConfig> cfg =
      std::make_shared<SharedConfig>(DEFAULT_CONFIG(), settings.config_file());
  std::shared_ptr<CommandQueue> queue = std::make_shared<CommandQueue>();
  double now = 100000;
  // Reads now through this on each call, so a pause's end can be compared exactly. No test here
  // starts the scheduler; they call its methods directly.
  std::shared_ptr<Scheduler> scheduler = std::make_shared<Scheduler>(
      plan_source(cfg), [this] { return now; }, [](const Reminder&) {});
  std::vector<TrayMenuEntry> menu;
  RebuildCounter icon;
  std::vector<std::pair<std::string, std::string>> notified;

  void SetUp() override {
    menu = build_tray_menu(
        cfg, queue, scheduler,
        [this](const Reminder& notice) { notified.emplace_back(notice.title, notice.message); },
        "Tessaloon");
  }

  Config& record() { return test::unlocked_record(*cfg); }
  // Takes a Config rather than a bool so that tests can store values of other types under the key.
  void set_paused(Config value) { record()["paused"] = std::move(value); }
};

TEST_F(TrayMenu, HasTheEntriesInOrder) {
  const std::vector<std::pair<std::string, Kind>> expected = {{"Открыть настройки", Kind::item},
                                                              {"Библиотека упражнений", Kind::item},
                                                              {"Статистика", Kind::item},
                                                              {"На паузе", Kind::checkable},
                                                              {"Пауза на 30 минут", Kind::item},
                                                              {"Пауза на 1 час", Kind::item},
                                                              {"Пауза до конца дня", Kind::item},
                                                              {"Возобновить", Kind::item},
                                                              {"", Kind::separator},
                                                              {"Выход", Kind::item}};
  // Stops the test on a mismatch, since the loop indexes expected by the menu's size.
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].label, expected[i].first) << i;
    EXPECT_EQ(menu[i].kind, expected[i].second) << i;
    EXPECT_EQ(static_cast<bool>(menu[i].action), menu[i].kind != Kind::separator) << i;
  }
  // Tests that the entry has a callable for its mark, without calling it.
  EXPECT_TRUE(menu[PAUSE].checked);
}

TEST_F(TrayMenu, PlainItemsPostTheirCommandAndNothingElse) {
  // A copy, because record() gives a reference that would show any change on both sides of the
  // later comparison.
  const Config before = record();
  for (auto [index, command] :
       {std::pair{0, Command::open_settings}, std::pair{1, Command::open_library},
        std::pair{2, Command::open_statistics}, std::pair{static_cast<int>(EXIT), Command::exit}}) {
    menu[index].action(icon);
    auto posted = queue->try_take();
    ASSERT_TRUE(posted) << index;
    EXPECT_EQ(*posted, command);
    // An empty second take shows that one click posts one command, and leaves the queue empty for
    // the next entry.
    EXPECT_FALSE(queue->try_take());
  }
  EXPECT_EQ(icon.rebuilds, 0);
  EXPECT_EQ(record(), before);
  // The fixture writes no file itself, so one existing here would mean an entry had saved the
  // settings.
  EXPECT_FALSE(fs::exists(settings.config_file()));
}

TEST_F(TrayMenu, CheckMarkFollowsTheOnOffRule) {
  // Null, zero and empty containers count as off. Otherwise what a value holds does not matter:
  // the text "no" and an array holding just 0 are both on.
  const std::vector<std::pair<Config, bool>> cases = {{true, true},
                                                      {false, false},
                                                      {nullptr, false},
                                                      {0, false},
                                                      {0.0, false},
                                                      {2, true},
                                                      {-0.5, true},
                                                      {"", false},
                                                      {"no", true},
                                                      {Config::array(), false},
                                                      {Config::array({0}), true},
                                                      {Config::object(), false},
                                                      {Config::object({{"a", 0}}), true}};
  for (const auto& [value, on] : cases) {
    set_paused(value);
    EXPECT_EQ(menu[PAUSE].checked(), on) << value.dump();
  }
  // A record without the key reads as off, like null.
  record().erase("paused");
  EXPECT_FALSE(menu[PAUSE].checked());
}

TEST_F(TrayMenu, PauseFlipsToABooleanSavesAndRebuilds) {
  // The new value is the opposite of what the on/off rule makes of the old one, stored as a real
  // boolean: "yes" counts as on and becomes false, null counts as off and becomes true.
  for (const auto& [start, flipped] : std::vector<std::pair<Config, bool>>{
           {false, true}, {true, false}, {"yes", false}, {0, true}, {nullptr, true}}) {
    set_paused(start);
    // The counter runs on through the whole loop, so each round measures its own increase.
    const int rebuilds = icon.rebuilds;
    menu[PAUSE].action(icon);
    EXPECT_EQ(paused_of(record()), Config(flipped)) << start.dump();
    EXPECT_EQ(menu[PAUSE].checked(), flipped);
    EXPECT_EQ(icon.rebuilds, rebuilds + 1);
    EXPECT_EQ(read_bytes(settings.config_file()), serialize_config(record()));
  }
  // Relies on the last case above flipping to true, since the file holds only the latest save.
  EXPECT_NE(read_bytes(settings.config_file()).find("\"paused\": true"), std::string::npos);
}

TEST_F(TrayMenu, FailedSaveKeepsTheFlipShowsItAndTellsTheUser) {
  // With its folder gone the settings file cannot be written, which makes the save inside the
  // action fail.
  fs::remove_all(settings.dir());
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(menu[PAUSE].action(icon));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find(settings.config_file().string()), std::string::npos) << reported;
  EXPECT_EQ(paused_of(record()), Config(true));
  EXPECT_TRUE(menu[PAUSE].checked());
  EXPECT_EQ(icon.rebuilds, 1) << "the mark follows the record, not the file";
  const std::string reason = test::save_failure_reason(settings.config_file());
  EXPECT_EQ(notified,
            (std::vector<std::pair<std::string, std::string>>{
                {"Tessaloon", "Не удалось сохранить настройки в " +
                                  settings.config_file().string() + " (" + reason + ")"}}));
  // The lock went with the failure.
  EXPECT_TRUE(cfg->try_read().has_value());
}

TEST_F(TrayMenu, TimedPausesActOnTheSchedulerAloneAndResumeShowsOnlyWhileOneRuns) {
  const std::string file_before = "untouched";
  std::ofstream(settings.config_file()) << file_before;
  EXPECT_FALSE(menu[RESUME].visible());
  struct Case {
    std::size_t item;
    double end;
    bool until_end_of_day;
  };
  // With the clock at 100000 the first two end at 101800 and 103600. The third depends on the
  // local time zone, so it is computed from the same clock reading.
  const Case cases[] = {
      {HALF_HOUR, now + 30 * 60, false},
      {HOUR, now + 60 * 60, false},  // replaces the running one
      {REST_OF_DAY, platform::next_local_midnight(now), true},
  };
  for (const Case& c : cases) {
    const int rebuilds = icon.rebuilds;
    menu[c.item].action(icon);
    const std::optional<TimedPause> timed = scheduler->timed_pause();
    // Must stop the test when no pause runs, because the next lines dereference the optional.
    ASSERT_TRUE(timed) << menu[c.item].label;
    EXPECT_EQ(timed->end, c.end);
    EXPECT_EQ(timed->until_end_of_day, c.until_end_of_day);
    EXPECT_EQ(icon.rebuilds, rebuilds + 1);
    EXPECT_TRUE(menu[RESUME].visible());
  }
  EXPECT_FALSE(menu[PAUSE].checked()) << "the lasting pause is another one";

  menu[PAUSE].action(icon);  // ticking it leaves the timed pause as it was
  EXPECT_TRUE(scheduler->timed_pause());
  menu[RESUME].action(icon);  // which ends only the timed one
  EXPECT_FALSE(scheduler->timed_pause());
  EXPECT_FALSE(menu[RESUME].visible());
  EXPECT_TRUE(menu[PAUSE].checked());
  // Loads the file afresh instead of looking at the record, to see what the pause entry's save
  // really wrote.
  EXPECT_EQ(paused_of(load_config(settings.config_file())), Config(true))
      << "only the lasting pause is saved";
}

TEST_F(TrayMenu, TooltipAndPictureTellTheState) {
  const auto tooltip = tray_tooltip(scheduler);
  const auto greyed = tray_greyed(scheduler);
  // The lines are not sorted by time left: 30 minutes comes before 20. The clock stands still, so
  // the figures do not drift during the test.
  EXPECT_EQ(tooltip(),
            (std::vector<std::string>{"Разминка — через 30 мин", "Отдых для глаз — через 20 мин",
                                      "Осанка — через 60 мин", "Вода — через 45 мин"}));
  EXPECT_FALSE(greyed());
  scheduler->pause_until_end_of_day();
  EXPECT_EQ(tooltip(), std::vector<std::string>{"Пауза до конца дня"});
  EXPECT_TRUE(greyed());
  // Each state is undone before the next is set, so that only one of them can account for the text
  // shown.
  scheduler->end_timed_pause();
  set_paused(true);
  EXPECT_EQ(tooltip(), std::vector<std::string>{"На паузе"});
  EXPECT_TRUE(greyed());
  set_paused(false);
  // With no working days listed, every moment is outside working hours, whatever local weekday the
  // fixed clock falls on.
  record()["work_hours"] =
      Config::parse(R"({"enabled": true, "days": [], "from": "09:00", "to": "18:00"})");
  EXPECT_EQ(tooltip(), std::vector<std::string>{"Вне рабочего времени"});
  EXPECT_TRUE(greyed()) << "greyed as while paused";
  record().erase("work_hours");
  for (const char* key : {"movement", "eye", "posture", "water"})
    record()["enabled"][key] = false;
  EXPECT_EQ(tooltip(), std::vector<std::string>{"Все напоминания выключены"});
  // Having every reminder switched off changes the text but, unlike a pause or time outside
  // working hours, does not grey the picture.
  EXPECT_FALSE(greyed());
}

TEST(TrayImages, NoFileGivesAnOpaqueGreenSquare) {
  // A missing file is not an error here: one plain 64 x 64 picture is given instead. In its pixel
  // value the top byte, FF, is full opacity, and 80 is the green part.
  auto images = load_tray_images(fs::path(TESSALOON_TEST_DATA) / "no-such-icon.ico");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 64);
  EXPECT_EQ(images[0].height, 64);
  EXPECT_EQ(images[0].argb, std::vector<std::uint32_t>(64 * 64, 0xFF008000));
}

TEST(TrayImages, AFileThatIsNoImageThrows) {
  TempSettings scratch;
  const fs::path broken = scratch.dir() / "icon.ico";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file. Unlike a missing file, one that exists but cannot be decoded is
  // reported by throwing.
  std::ofstream(broken) << "not an icon at all";
  EXPECT_THROW(load_tray_images(broken), std::runtime_error);
}

// Panels and notifications show up to 64 x 64: the file's larger layer is not kept.
TEST(TrayImages, TheShippedIconGivesEverySizeUpToWhatIsShown) {
  auto images = load_tray_images(TESSALOON_ICON_FILE);
  std::set<int> sizes;
  for (const auto& image : images) {
    EXPECT_EQ(image.width, image.height);
    EXPECT_EQ(image.argb.size(), static_cast<std::size_t>(image.width * image.height));
    sizes.insert(image.width);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 48, 64}));
  // The set drops repeated widths, so equal counts mean that no size is given twice.
  EXPECT_EQ(images.size(), sizes.size());

  // The 64 layer is a rounded tile inside a clear margin.
  const auto& large = *std::find_if(images.begin(), images.end(),
                                    [](const auto& image) { return image.width == 64; });
  // The top byte of a pixel is its opacity; pixel 0 is the top left corner, which must be fully
  // clear.
  EXPECT_EQ(large.argb[0] >> 24, 0u);
  // Pixels are stored row by row, so this is row 32, column 5: halfway down and just inside the
  // left edge, where the tile must already be opaque.
  EXPECT_EQ(large.argb[32 * 64 + 5] >> 24, 0xFFu);
}

}  // namespace
}  // namespace tessaloon

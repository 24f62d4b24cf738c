/*
 * Tests the tray menu at three levels. The TrayMenu fixture calls the entries from build_tray_menu
 * directly and checks the shared record, the command queue, the settings file and the count of
 * rebuilds. The TrayImages tests cover icon loading with a missing, a broken and a real file.
 * AppTrayIcon runs the whole App on a private bus and acts as the panel, so a click travels over
 * D-Bus before it reaches the record or the queue.
 */
#include "ui/tray_menu.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>

#include "app.h"
#include "paths.h"
#include "support/shared_record.h"
#include "support/top_level.h"
#include "support/tray_host.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using platform::TrayMenuEntry;
using Kind = TrayMenuEntry::Kind;

// Index into the vector of entries, counted from 0. Over the bus the same entry has id 3, since
// ids there start at 1 with the root as 0.
constexpr std::size_t PAUSE = 2;

// Stands in for the tray facility: counts the menu rebuilds an action asks for.
class RebuildCounter : public platform::TrayIcon {
 public:
  // The actions under test need only update_menu, so running and stopping do nothing.
  void run() override {}
  void stop() override {}
  void update_menu() override { ++rebuilds; }
  int rebuilds = 0;
};

// APPDATA in a fresh folder of its own, so the settings file lies there.
class TempSettings {
 public:
  TempSettings() {
    std::string pattern = (fs::temp_directory_path() / "tessaloon-tray-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    _dir = pattern;
    // Has to be set before find_locations runs, so that the paths it returns lie in the new
    // folder.
    setenv("APPDATA", _dir.c_str(), 1);
    _locations = find_locations();
  }
  ~TempSettings() {
    // A test may have removed the folder itself; the error_code overload keeps the destructor from
    // throwing in any case.
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }
  const fs::path& dir() const { return _dir; }
  const Locations& locations() const { return _locations; }
  const fs::path& config_file() const { return _locations.config_file; }

 private:
  fs::path _dir;
  Locations _locations;
};

// Binary mode keeps the bytes as they are for exact comparison. A missing file reads as an empty
// string.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record without the key gives a default Config instead of throwing.
Config paused_of(const Config& record) {
  return record.value("paused", Config());
}

// Members are built in the order written: settings has to come before cfg, which takes its file
// path. The menu entries work on the same cfg and queue as the test, so a change made through
// record() shows in the next call to an entry.
class TrayMenu : public ::testing::Test {
 protected:
  TempSettings settings;
  std::shared_ptr<SharedConfig> cfg =
      std::make_shared<SharedConfig>(DEFAULT_CONFIG(), settings.config_file());
  std::shared_ptr<CommandQueue> queue = std::make_shared<CommandQueue>();
  std::vector<TrayMenuEntry> menu;
  RebuildCounter icon;

  void SetUp() override { menu = build_tray_menu(cfg, queue); }

  Config& record() { return test::unlocked_record(*cfg); }
  void set_paused(Config value) { record()["paused"] = std::move(value); }
};

// Fixes labels, kinds and order, which the other tests rely on when they pick entries by index.
TEST_F(TrayMenu, HasTheFiveEntriesInOrder) {
  const std::vector<std::pair<std::string, Kind>> expected = {{"Открыть настройки", Kind::item},
                                                              {"Библиотека упражнений", Kind::item},
                                                              {"На паузе", Kind::checkable},
                                                              {"", Kind::separator},
                                                              {"Выход", Kind::item}};
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].label, expected[i].first) << i;
    EXPECT_EQ(menu[i].kind, expected[i].second) << i;
    // Every entry but the separator must have an action.
    EXPECT_EQ(static_cast<bool>(menu[i].action), menu[i].kind != Kind::separator) << i;
  }
  // checked is a callable; this only asserts that there is one and doesn't call it.
  EXPECT_TRUE(menu[PAUSE].checked);
}

// Uses indexes 0, 1 and 4, the entries that merely post a command. Record, file and menu must stay
// untouched.
TEST_F(TrayMenu, PlainItemsPostTheirCommandAndNothingElse) {
  const Config before = record();
  for (auto [index, command] : {std::pair{0, Command::open_settings},
                                std::pair{1, Command::open_library}, std::pair{4, Command::exit}}) {
    menu[index].action(icon);
    auto posted = queue->try_take();
    // Stops here when the queue is empty, since the next line dereferences the result.
    ASSERT_TRUE(posted) << index;
    EXPECT_EQ(*posted, command);
    // A second take comes back empty, so each click posted exactly one command.
    EXPECT_FALSE(queue->try_take());
  }
  EXPECT_EQ(icon.rebuilds, 0);
  EXPECT_EQ(record(), before);
  EXPECT_FALSE(fs::exists(settings.config_file()));
}

// Null, zero and anything empty count as off, and all else as on, whatever it says: "no" is on
// because it is a non-empty string, and [0] is on because the array has an element. The menu is
// built once for all cases, so the mark must be worked out from the record on each call.
TEST_F(TrayMenu, CheckMarkFollowsTheOnOffRule) {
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
  // A missing key counts as off, like null.
  record().erase("paused");
  EXPECT_FALSE(menu[PAUSE].checked());
}

// The flip starts from the on/off reading of the old value and always stores a boolean: "yes"
// reads as on and becomes false, null reads as off and becomes true.
TEST_F(TrayMenu, PauseFlipsToABooleanSavesAndRebuilds) {
  for (const auto& [start, flipped] : std::vector<std::pair<Config, bool>>{
           {false, true}, {true, false}, {"yes", false}, {0, true}, {nullptr, true}}) {
    set_paused(start);
    // The counter runs on through all cases, so each one compares with its own starting count.
    const int rebuilds = icon.rebuilds;
    menu[PAUSE].action(icon);
    EXPECT_EQ(paused_of(record()), Config(flipped)) << start.dump();
    EXPECT_EQ(menu[PAUSE].checked(), flipped);
    EXPECT_EQ(icon.rebuilds, rebuilds + 1);
    EXPECT_EQ(file_text(settings.config_file()), serialize_config(record()));
  }
  // The last case ends on true, so the saved text must hold it in exactly this spacing.
  EXPECT_NE(file_text(settings.config_file()).find("\"paused\": true"), std::string::npos);
}

TEST_F(TrayMenu, FailedSaveKeepsTheFlipAndTheOldMenu) {
  // With its folder gone, the settings file can't be written.
  fs::remove_all(settings.dir());
  EXPECT_ANY_THROW(menu[PAUSE].action(icon));
  // The record starts unpaused, so true shows that the flip happened before the save failed and
  // was not rolled back.
  EXPECT_EQ(paused_of(record()), Config(true));
  // The exception leaves the action before it asks for a rebuild.
  EXPECT_EQ(icon.rebuilds, 0);
  // The lock went with the failure.
  EXPECT_TRUE(cfg->try_read().has_value());
}

// 0xFF008000 is alpha FF, red 00, green 80, blue 00, repeated for all 64 * 64 pixels.
TEST(TrayImages, NoFileGivesAnOpaqueGreenSquare) {
  auto images = load_tray_images(fs::path(TESSALOON_TEST_DATA) / "no-such-icon.ico");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 64);
  EXPECT_EQ(images[0].height, 64);
  EXPECT_EQ(images[0].argb, std::vector<std::uint32_t>(64 * 64, 0xFF008000));
}

// A file that exists but can't be decoded is an error, unlike a missing one, which gets the green
// square. TempSettings serves only as a scratch folder here.
TEST(TrayImages, AFileThatIsNoImageThrows) {
  TempSettings scratch;
  const fs::path broken = scratch.dir() / "icon.ico";
  std::ofstream(broken) << "not an icon at all";
  EXPECT_THROW(load_tray_images(broken), std::runtime_error);
}

TEST(TrayImages, TheShippedIconGivesEverySize) {
  auto images = load_tray_images(TESSALOON_ICON_FILE);
  std::set<int> sizes;
  for (const auto& image : images) {
    EXPECT_EQ(image.width, image.height);
    EXPECT_EQ(image.argb.size(), static_cast<std::size_t>(image.width * image.height));
    sizes.insert(image.width);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 48, 64, 256}));
  // The set drops duplicates, so equal counts prove that no size came twice.
  EXPECT_EQ(images.size(), sizes.size());

  // The 256 layer is a rounded tile inside a clear margin.
  const auto& large = *std::find_if(images.begin(), images.end(),
                                    [](const auto& image) { return image.width == 256; });
  // Shifting right by 24 leaves the alpha byte. Pixel 0 is the top left corner and must be fully
  // clear.
  EXPECT_EQ(large.argb[0] >> 24, 0u);
  // Pixels are stored row by row, so this is row 128, column 20: halfway down and already inside
  // the tile, where alpha must be full.
  EXPECT_EQ(large.argb[128 * 256 + 20] >> 24, 0xFFu);
}

// The App's own icon on a private bus, clicked as a panel clicks it.
class AppTrayIcon : public ::testing::Test {
 protected:
  // A widget-test main may already have made the QApplication.
  static std::unique_ptr<QApplication> qt_unless_running() {
    // Qt allows one application object per process, so an existing one is used and the fixture
    // then owns none.
    if (QCoreApplication::instance() != nullptr) {
      return nullptr;
    }
    // The platform is chosen while QApplication is constructed, so the variable has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, which must outlive it; hence the statics.
    static int argc = 1;
    static char name[] = "tray_menu_test";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }

  // The order of these members is the start-up order. The bus sets the address that panel and App
  // connect to, the panel owns the watcher name before the App registers its icon, and the client
  // waits for that registration to learn the bus name. Destruction runs backwards, so the App goes
  // before QApplication and the bus goes last.
  testing::PrivateBus bus;
  testing::TrayPanel panel;
  TempSettings settings;
  std::unique_ptr<QApplication> qt = qt_unless_running();
  std::unique_ptr<App> app = std::make_unique<App>(settings.locations());
  testing::TrayClient client{panel.wait_for_item()};

  // The record as the App holds it, read back from the file it saves to.
  Config saved() { return load_config(settings.config_file()); }
};

TEST_F(AppTrayIcon, ShowsTheIdentityTheFallbackImageAndTheMenu) {
  EXPECT_EQ(client.item_property("Id").get<std::string>(), APP_ID);
  EXPECT_EQ(client.item_property("Title").get<std::string>(), APP_NAME);
  // No assets folder lies beside the test binary, so the icon is the green square.
  ASSERT_FALSE(fs::exists(settings.locations().icon_file));
  using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
  auto pixmaps = client.item_property("IconPixmap").get<std::vector<Pixmap>>();
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_EQ(pixmaps[0].get<0>(), 64);
  // The bytes go out in the order A, R, G, B whatever the host's byte order. A little-endian copy
  // of 0xFF008000 would begin 00 80 00 FF instead.
  EXPECT_EQ(std::vector<std::uint8_t>(pixmaps[0].get<2>().begin(), pixmaps[0].get<2>().begin() + 4),
            (std::vector<std::uint8_t>{0xFF, 0x00, 0x80, 0x00}));

  auto rows = client.layout().rows;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].text("label"), "Открыть настройки");
  EXPECT_EQ(rows[1].text("label"), "Библиотека упражнений");
  EXPECT_EQ(rows[2].text("label"), "На паузе");
  EXPECT_EQ(rows[2].text("toggle-type"), "checkmark");
  EXPECT_EQ(rows[2].number("toggle-state"), 0);
  EXPECT_EQ(rows[3].text("type"), "separator");
  EXPECT_EQ(rows[4].text("label"), "Выход");
}

// Follows one App through a saved flip, a failed save, a recovery and the plain items. Each step
// starts from the state the last one left, so their order matters.
TEST_F(AppTrayIcon, ThePauseItemSavesAndRebuildsAndClicksReachTheApp) {
  Config paused = DEFAULT_CONFIG();
  paused["paused"] = true;
  // click returns after the App has replied, and the file is read straight away, so the save has
  // to be done before the reply.
  client.click(3);
  EXPECT_EQ(paused_of(saved()), Config(true));
  EXPECT_EQ(file_text(settings.config_file()), serialize_config(paused));
  EXPECT_NE(file_text(settings.config_file()).find("\"paused\": true"), std::string::npos);
  // The two waits follow the order of sending; swapped, the first would skip past LayoutUpdated
  // and the second would time out.
  const std::uint32_t revision = panel.wait_for_menu_signal("LayoutUpdated").revision;
  EXPECT_EQ(panel.wait_for_menu_signal("ItemsPropertiesUpdated").toggle,
            (std::map<std::int32_t, std::int32_t>{{3, 1}}));
  EXPECT_EQ(client.layout().rows[2].number("toggle-state"), 1);

  // A failed save: the flip stays in memory, the menu keeps its old mark, the loop goes on.
  fs::remove_all(settings.dir());
  ::testing::internal::CaptureStderr();
  // Memory goes from true to false here, but the write fails, so the panel still shows 1.
  client.click(3);
  const std::string reported = ::testing::internal::GetCapturedStderr();
  // One newline means the failure was reported once, on a single line.
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  auto after = client.layout();
  // An unchanged revision shows that the menu was not rebuilt.
  EXPECT_EQ(after.revision, revision);
  EXPECT_EQ(after.rows[2].number("toggle-state"), 1);
  // The next flip starts from the value kept in memory.
  fs::create_directories(settings.config_file().parent_path());
  client.click(3);
  // False in memory flips to true. Had the App gone back to the saved true, this click would have
  // written false.
  EXPECT_EQ(paused_of(saved()), Config(true));

  // The plain items reach the App's own commands.
  client.click(1);
  client.click(2);
  // Clicks on plain items only post commands; the windows appear when the test's thread serves the
  // queue.
  app->serve_pending();
  EXPECT_NE(test::shown_window("Настройки"), nullptr);
  EXPECT_NE(test::shown_window("Библиотека упражнений"), nullptr);
  client.click(5);
  app->serve_pending();
  EXPECT_TRUE(app->shut_down());
}

}  // namespace
}  // namespace tessaloon

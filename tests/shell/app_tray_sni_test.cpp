/*
 * Runs a whole App against a D-Bus of the test's own, with a panel and a notification server that
 * belong to the test, and checks what its tray icon publishes. The fixture brings these up in
 * order, waits for the App to register its item and attaches a client to it. The tests read the
 * item's properties and menu layout through that client and click rows by id. They then follow the
 * effect in the signals the panel receives, in the settings file, or in the windows that open once
 * the App has served its pending commands.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>

#include "app.h"
#include "identity.h"
#include "support/config_files.h"
#include "support/notification_server.h"
#include "support/qt_runtime_dir.h"
#include "support/qt_tsan.h"
#include "support/temp_settings.h"
#include "support/top_level.h"
#include "support/tray_host.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using test::paused_of;
using test::read_bytes;
using test::TempSettings;
using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;

// The App's own icon on a private bus, clicked as a panel clicks it.
class AppTrayIcon : public ::testing::Test {
 protected:
  // A widget-test main may already have made the QApplication.
  static std::unique_ptr<QApplication> qt_unless_running() {
    // Qt allows one application object per process, so an existing one is used. The null result
    // means the fixture owns nothing and will not destroy it.
    if (QCoreApplication::instance() != nullptr) {
      return nullptr;
    }
    // The platform is read when the QApplication is constructed, so it has to be set before that.
    // Offscreen needs no display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::use_own_runtime_dir();
    // QApplication keeps references to argc and argv for its whole life, which goes on after this
    // function returns, so they are static.
    static int argc = 1;
    static char name[] = "app_tray_sni_test";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }

  // Members are built in the order written and destroyed in reverse, and the tests depend on it:
  // the bus, panel and notification server exist before the App looks for them, and the
  // QApplication before any widget. At the end the client goes first, then the App, then the
  // QApplication, and the bus last. Do not reorder them.
  test::PrivateBus bus;
  test::TrayPanel panel;
  test::NotificationServer notifications{{"body"}};
  TempSettings settings;
  std::unique_ptr<QApplication> qt = qt_unless_running();
  // Each click comes a spacing after the one before, as a person's would.
  std::unique_ptr<App> app =
      std::make_unique<App>(settings.locations(), [](platform::TrayIconSpec tray) {
        // Every reading of this clock is one CLICK_SPACING later than the last: 1 × the spacing,
        // then 2 ×, then 3 ×. Clicks sent back to back thus look separate without the test
        // sleeping. The count sits behind a shared_ptr because an atomic cannot be copied, and
        // copies of the lambda have to go on with the same count.
        tray.clock = [clicks = std::make_shared<std::atomic<int>>(0)] {
          return std::chrono::steady_clock::time_point(platform::CLICK_SPACING * ++*clicks);
        };
        return platform::make_tray_icon(std::move(tray));
      });
  // Waits for the item to be registered, so a test body starts with the icon already on the panel.
  test::TrayClient client{panel.wait_for_item()};

  // The record as the App holds it, read back from the file it saves to.
  Config saved() { return load_config(settings.config_file()); }
};

TEST_F(AppTrayIcon, ShowsTheIdentityTheFallbackImageAndTheMenu) {
  EXPECT_EQ(client.item_property("Id").get<std::string>(), APP_ID);
  EXPECT_EQ(client.item_property("Title").get<std::string>(), APP_NAME);
  // No icon file: the picture is the green square.
  ASSERT_FALSE(fs::exists(settings.locations().icon_file));
  // A Pixmap is width, height and pixel bytes, as the tray protocol sends it.
  auto pixmaps = client.item_property("IconPixmap").get<std::vector<Pixmap>>();
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_EQ(pixmaps[0].get<0>(), 64);
  // Pixels are four bytes each in the order alpha, red, green, blue, so FF 00 80 00 is opaque with
  // green at 128 and nothing else.
  EXPECT_EQ(std::vector<std::uint8_t>(pixmaps[0].get<2>().begin(), pixmaps[0].get<2>().begin() + 4),
            (std::vector<std::uint8_t>{0xFF, 0x00, 0x80, 0x00}));

  auto rows = client.layout().rows;
  // The separator counts as a row. In these tests a row's menu id is its index plus one: rows[3],
  // the pause, is clicked as 4.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].text("label"), "Открыть настройки");
  EXPECT_EQ(rows[1].text("label"), "Библиотека упражнений");
  EXPECT_EQ(rows[2].text("label"), "Статистика");
  EXPECT_EQ(rows[3].text("label"), "На паузе");
  EXPECT_EQ(rows[3].text("toggle-type"), "checkmark");
  EXPECT_EQ(rows[3].number("toggle-state"), 0);
  EXPECT_EQ(rows[4].text("label"), "Пауза на 30 минут");
  EXPECT_EQ(rows[5].text("label"), "Пауза на 1 час");
  EXPECT_EQ(rows[6].text("label"), "Пауза до конца дня");
  EXPECT_EQ(rows[7].text("label"), "Возобновить");
  // The resume row stays in the layout and is only hidden, so the rows after it keep their places
  // when a pause begins or ends.
  EXPECT_FALSE(rows[7].flag("visible"));
  EXPECT_EQ(rows[8].text("type"), "separator");
  EXPECT_EQ(rows[9].text("label"), "Выход");
}

TEST_F(AppTrayIcon, TheTooltipAndThePictureFollowTheTimedPause) {
  using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;
  // The fields are icon name, pixmaps, title and text, hence get<2> for the title and get<3> for
  // the text below.
  auto tooltip = [&] { return client.item_property("ToolTip").get<ToolTip>(); };
  auto first_pixel = [&] {
    auto bytes = client.item_property("IconPixmap").get<std::vector<Pixmap>>().at(0).get<2>();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4);
  };
  EXPECT_EQ(tooltip().get<2>(), "Tessaloon");
  EXPECT_EQ(tooltip().get<3>(),
            "Разминка — через 30 мин\nОтдых для глаз — через 20 мин\nОсанка — через 60 мин\n"
            "Вода — через 45 мин");
  const std::vector<std::uint8_t> green{0xFF, 0x00, 0x80, 0x00};
  EXPECT_EQ(first_pixel(), green);

  client.click(5);  // "Пауза на 30 минут"
  // The two signals may come in either order, so they are compared as a set. Taking both here also
  // leaves none behind to be mistaken for the answer to the next click.
  std::set<std::string> announced{panel.wait_for_item_signal(), panel.wait_for_item_signal()};
  EXPECT_EQ(announced, (std::set<std::string>{"NewToolTip", "NewIcon"}));
  const std::string paused_tip = tooltip().get<3>();
  // The end of the pause depends on when the test runs, so only the prefix and the length are
  // checked; 12:34 merely supplies five characters of time.
  EXPECT_EQ(paused_tip.rfind("Пауза до ", 0), 0u) << paused_tip;
  EXPECT_EQ(paused_tip.size(), std::string("Пауза до 12:34").size());
  // Equal red, green and blue make this grey, still opaque.
  EXPECT_EQ(first_pixel(), (std::vector<std::uint8_t>{0xFF, 0x4B, 0x4B, 0x4B}));
  EXPECT_TRUE(client.layout().rows[7].flag("visible")) << "\"Возобновить\" while it runs";

  client.click(8);  // "Возобновить"
  announced = {panel.wait_for_item_signal(), panel.wait_for_item_signal()};
  EXPECT_EQ(announced, (std::set<std::string>{"NewToolTip", "NewIcon"}));
  EXPECT_EQ(tooltip().get<3>().rfind("Разминка — через 30 мин\n", 0), 0u);
  EXPECT_EQ(first_pixel(), green);
  EXPECT_FALSE(client.layout().rows[7].flag("visible"));
}

TEST_F(AppTrayIcon, ThePauseItemSavesAndRebuildsAndClicksReachTheApp) {
  // The defaults with one key changed: comparing whole files then catches a save that touches
  // anything else.
  Config paused = DEFAULT_CONFIG();
  paused["paused"] = true;
  client.click(4);
  // The file is read with no wait in between, so the save has to be finished by the time the click
  // returns.
  EXPECT_EQ(paused_of(saved()), Config(true));
  EXPECT_EQ(read_bytes(settings.config_file()), serialize_config(paused));
  EXPECT_NE(read_bytes(settings.config_file()).find("\"paused\": true"), std::string::npos);
  const std::uint32_t revision = panel.wait_for_menu_signal("LayoutUpdated").revision;
  // Maps a menu id to its new toggle state: row 4 is now checked, and no other row is reported.
  EXPECT_EQ(panel.wait_for_menu_signal("ItemsPropertiesUpdated").toggle,
            (std::map<std::int32_t, std::int32_t>{{4, 1}}));
  EXPECT_EQ(client.layout().rows[3].number("toggle-state"), 1);

  // A failed save: the flip stays in memory and the menu shows it; the user is told on the
  // desktop and in the console line, and the loop goes on.
  fs::remove_all(settings.dir());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both streams are captured from before this click until it has returned, so the failure has to
  // be told during the click itself.
  client.click(4);
  const std::string reported = ::testing::internal::GetCapturedStderr();
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  // A reason the program has no words of its own for is the system's, in parentheses.
  const std::string told =
      "Не удалось сохранить настройки в " + settings.config_file().string() + " (" +
      std::make_error_code(std::errc::no_such_file_or_directory).message() + ")";
  EXPECT_EQ(console, "[Tessaloon] " + told + "\n");
  const test::NotifyCall call = notifications.wait_for_call();
  EXPECT_EQ(call.summary, "Tessaloon");
  EXPECT_EQ(call.body, told);
  EXPECT_EQ(call.hints.at("desktop-entry").get<std::string>(), "org.tessaloon.Tessaloon");
  auto after = client.layout();
  // The menu is rebuilt although the save failed: a higher revision, and the check mark gone from
  // 1 to 0.
  EXPECT_GT(after.revision, revision);
  EXPECT_EQ(after.rows[3].number("toggle-state"), 0);
  // The next flip starts from the value kept in memory.
  fs::create_directories(settings.config_file().parent_path());
  // With the folder back the save succeeds, and the false held in memory flips to true.
  client.click(4);
  EXPECT_EQ(paused_of(saved()), Config(true));

  // The plain items reach the App's own commands.
  client.click(1);
  client.click(2);
  client.click(3);
  // The pause row's effect is read straight after its click, but the commands of these rows are
  // carried out here, so the windows are looked for only afterwards.
  app->serve_pending();
  EXPECT_NE(test::shown_window("Настройки"), nullptr);
  EXPECT_NE(test::shown_window("Библиотека упражнений"), nullptr);
  EXPECT_NE(test::shown_window("Статистика"), nullptr);
  // Id 10 is the last row, rows[9], which quits.
  client.click(10);
  app->serve_pending();
  EXPECT_TRUE(app->shut_down());
}

}  // namespace
}  // namespace tessaloon

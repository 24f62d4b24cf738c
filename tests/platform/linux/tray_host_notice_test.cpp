#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/tray_icon.h"
#include "support/tray_host.h"

namespace tessaloon::platform {
namespace {

constexpr const char* NO_HOST_LINE =
    "Tessaloon: нет области уведомлений (StatusNotifierItem) — значок появится, когда она "
    "запустится.\n";

// What report_missing_host(as_written) writes after meanwhile, while the icon is served.
std::string notice(const std::function<void(TrayIcon&)>& meanwhile) {
  auto icon = make_tray_icon({"probe.id", {}, "Probe title", {}});
  std::thread loop([icon] { icon->run(); });
  ::testing::internal::CaptureStderr();
  meanwhile(*icon);
  icon->report_missing_host(as_written);
  icon->stop();
  loop.join();
  return ::testing::internal::GetCapturedStderr();
}

TEST(TrayHostNotice, SaysSoOnlyWhenNoHostTookTheIcon) {
  {
    test::PrivateBus bus;
    EXPECT_EQ(notice([](TrayIcon&) {}), NO_HOST_LINE) << "a bus without a tray host";
  }
  {
    test::PrivateBus bus;
    test::TrayPanel panel;
    EXPECT_EQ(notice([&](TrayIcon&) {
                const std::string item = panel.wait_for_item();
                // The panel hands the item over before it replies to the registration; once it
                // has answered a ping, that reply reaches the icon ahead of the question for its
                // Id, so the icon has read it when it answers.
                test::TrayClient client(item);
                client.ping("org.kde.StatusNotifierWatcher");
                client.item_property("Id");
              }),
              "")
        << "a panel shows the icon";
  }
}

TEST(TrayHostNotice, WithoutABusSaysNothingMore) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessaloon/bus", 1);
  auto icon = make_tray_icon({"probe.id", {}, "Probe title", {}});
  icon->stop();
  icon->run();
  ::testing::internal::CaptureStderr();
  icon->report_missing_host(as_written);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tessaloon::platform

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/idle_time.h"
#include "platform/linux/idle_time.h"
#include "support/tray_host.h"
#include "support/x_server.h"

namespace tessaloon::platform {
namespace {

using test::PrivateBus;
using test::PrivateX;

// Sets an environment variable for one scope; unset when value is null.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = getenv(name))
      _old = old;
    set(value);
  }
  ~ScopedEnv() { set(_old ? _old->c_str() : nullptr); }

 private:
  void set(const char* value) {
    if (value)
      setenv(_name, value, 1);
    else
      unsetenv(_name);
  }
  const char* _name;
  std::optional<std::string> _old;
};

TEST(IdleTime, TheXExtensionIsNeverUsedInAWaylandSession) {
  struct Case {
    const char* wayland_display;
    const char* session_type;
    bool allowed;
  };
  const Case cases[] = {
      {nullptr, nullptr, true},      {"", "x11", true},           {"", "", true},
      {"wayland-0", nullptr, false}, {nullptr, "wayland", false}, {"wayland-0", "x11", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wayland_display ? c.wayland_display : "(unset)") + " / " +
                 (c.session_type ? c.session_type : "(unset)"));
    EXPECT_EQ(x11_idle_allowed(c.wayland_display, c.session_type), c.allowed);
  }
}

// Polls with a bound on the count, for a server that counts on its own clock.
bool idle_reaches(double seconds) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::optional<double> idle = x11_idle_seconds();
    if (idle && *idle >= seconds)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(IdleTime, XIdleTimeGrowsAndAMouseMoveResetsIt) {
  PrivateX x;
  ASSERT_TRUE(idle_reaches(0.3));
  x.run("xdotool mousemove 10 10");
  std::optional<double> after_move = x11_idle_seconds();
  ASSERT_TRUE(after_move);
  EXPECT_LT(*after_move, 0.3);
  EXPECT_GE(*after_move, 0);
}

TEST(IdleTime, NoDisplayAndNoBusMeanNoAnswer) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  EXPECT_FALSE(x11_idle_seconds());
  EXPECT_FALSE(make_idle_time()());
}

TEST(IdleTime, ASessionOfWaylandAsksTheBusNotX) {
  PrivateX x;
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  ASSERT_TRUE(x11_idle_seconds()) << "X answers here";
  EXPECT_TRUE(make_idle_time()());
  ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
  EXPECT_FALSE(make_idle_time()()) << "XWayland would take typing in native windows for away";
}

// The desktops' idle services, played on a private bus.
class BusIdleTime : public ::testing::Test {
 protected:
  PrivateBus bus;
  std::unique_ptr<sdbus::IConnection> desktop = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> mutter;
  std::unique_ptr<sdbus::IObject> screensaver;

  void offer_mutter(std::uint64_t milliseconds) {
    mutter = sdbus::createObject(*desktop, "/org/gnome/Mutter/IdleMonitor/Core");
    mutter->registerMethod("GetIdletime")
        .onInterface("org.gnome.Mutter.IdleMonitor")
        .implementedAs([milliseconds] { return milliseconds; });
    mutter->finishRegistration();
    desktop->requestName("org.gnome.Mutter.IdleMonitor");
  }

  void offer_screensaver(std::uint32_t seconds) {
    screensaver = sdbus::createObject(*desktop, "/org/freedesktop/ScreenSaver");
    screensaver->registerMethod("GetSessionIdleTime")
        .onInterface("org.freedesktop.ScreenSaver")
        .implementedAs([seconds] { return seconds; });
    screensaver->finishRegistration();
    desktop->requestName("org.freedesktop.ScreenSaver");
  }

  std::optional<double> ask() {
    desktop->enterEventLoopAsync();
    std::unique_ptr<sdbus::IConnection> own = sdbus::createSessionBusConnection();
    std::optional<double> answer = bus_idle_seconds(*own);
    desktop->leaveEventLoop();
    return answer;
  }
};

TEST_F(BusIdleTime, GnomeAnswersInMillisecondsAndComesFirst) {
  offer_mutter(4500);
  offer_screensaver(7);
  EXPECT_EQ(ask(), 4.5);
}

TEST_F(BusIdleTime, TheFreedesktopServiceAnswersInSeconds) {
  offer_screensaver(7);
  EXPECT_EQ(ask(), 7.0);
}

TEST_F(BusIdleTime, NoServiceMeansNoAnswer) {
  EXPECT_FALSE(ask());
}

TEST_F(BusIdleTime, TheSessionsSourceAsksTheBusWhereXIsNotAllowed) {
  offer_screensaver(42);
  ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
  desktop->enterEventLoopAsync();
  EXPECT_EQ(make_idle_time()(), 42.0);
  desktop->leaveEventLoop();
}

}  // namespace
}  // namespace tessaloon::platform

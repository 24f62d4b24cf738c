/*
 * Checks which source answers for idle time, and what counts as a display kept awake, against a
 * private X server and private D-Bus daemons. The code under test finds its servers through
 * environment variables, so a test sets up servers and variables first and then builds the source
 * and calls it. The bus services are played by objects on one connection, whose event loop runs in
 * the background while the question comes in over another. Fixture members depend on their order
 * of declaration, both for starting up and for taking down.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    // The old value is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name))
      _old = old;
    set(value);
  }
  // Nested scopes unwind in reverse, so a variable that was unset at first ends up unset again,
  // not empty.
  ~ScopedEnv() { set(_old ? _old->c_str() : nullptr); }

 private:
  void set(const char* value) {
    if (value)
      setenv(_name, value, 1);
    else
      unsetenv(_name);
  }
  // Only the pointer is kept, so the name must outlive the scope; string literals do.
  const char* _name;
  std::optional<std::string> _old;
};

TEST(IdleTime, TheXExtensionIsNeverUsedInAWaylandSession) {
  struct Case {
    const char* wayland_display;
    const char* session_type;
    bool allowed;
  };
  // Empty strings count as unset. Either sign of Wayland is enough to rule X out, even "wayland-0"
  // beside a session type of "x11".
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
bool idle_reaches(const IdleTime& x11_idle, double seconds) {
  // 500 tries 10 ms apart give the server about five seconds; a missing answer counts as not yet.
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::optional<double> idle = x11_idle();
    if (idle && *idle >= seconds)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(IdleTime, XIdleTimeGrowsAndAMouseMoveResetsIt) {
  PrivateX x;
  const IdleTime x11_idle = x11_idle_time();
  // Idle time must first reach 0.3 s, or a low value after the move would prove no reset.
  ASSERT_TRUE(idle_reaches(x11_idle, 0.3));
  x.run("xdotool mousemove 10 10");
  std::optional<double> after_move = x11_idle();
  ASSERT_TRUE(after_move);
  EXPECT_LT(*after_move, 0.3);
  EXPECT_GE(*after_move, 0);
}

TEST(IdleTime, NoDisplayAndNoBusMeanNoAnswer) {
  ScopedEnv display("DISPLAY", nullptr);
  // An address that leads nowhere, since with the variable unset sd-bus would fall back to the bus
  // under XDG_RUNTIME_DIR.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  EXPECT_FALSE(x11_idle_time()());
  EXPECT_FALSE(make_idle_time()());
}

TEST(IdleTime, ASessionOfWaylandAsksTheBusNotX) {
  PrivateX x;
  // With the bus out of reach, an answer from make_idle_time can only come from X.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  ASSERT_TRUE(x11_idle_time()()) << "X answers here";
  EXPECT_TRUE(make_idle_time()());
  ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
  EXPECT_FALSE(make_idle_time()()) << "XWayland would take typing in native windows for away";
}

// Serves one method of a made-up service under its well-known name.
template <class Handler>
std::unique_ptr<sdbus::IObject> serve(sdbus::IConnection& bus, const char* name, const char* path,
                                      const char* interface, const char* method, Handler handler) {
  std::unique_ptr<sdbus::IObject> object = sdbus::createObject(bus, path);
  object->registerMethod(method).onInterface(interface).implementedAs(std::move(handler));
  // The method is in place before the name is taken, so a caller who finds the name finds the
  // method too. The caller must keep the returned object, as destroying it withdraws the method.
  object->finishRegistration();
  bus.requestName(name);
  return object;
}

// The desktops' idle services, played on a private bus.
class BusIdleTime : public ::testing::Test {
 protected:
  // Declared before the connection, which needs this daemon's address; destruction then runs from
  // the objects to the connection to the daemon.
  PrivateBus bus;
  std::unique_ptr<sdbus::IConnection> desktop = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> mutter;
  std::unique_ptr<sdbus::IObject> screensaver;

  void offer_mutter(std::uint64_t milliseconds) {
    mutter = serve(*desktop, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                   "org.gnome.Mutter.IdleMonitor", "GetIdletime",
                   [milliseconds] { return milliseconds; });
  }

  void offer_screensaver(std::uint32_t seconds) {
    screensaver =
        serve(*desktop, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
              "org.freedesktop.ScreenSaver", "GetSessionIdleTime", [seconds] { return seconds; });
  }

  std::optional<double> ask() {
    // bus_idle_seconds blocks this thread until it has its answer, so the service must reply from
    // the loop's own thread. Services are offered before this call.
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
  // 4500 ms becomes 4.5 s; an answer of 7 would mean the screensaver service had been preferred.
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

// GNOME's session manager and logind, played on private buses: the test's own bus stands for the
// session's, a second daemon for the system's.
class DisplayKeptAwakeTest : public ::testing::Test {
 protected:
  using Inhibitor = sdbus::Struct<std::string, std::string, std::string, std::string, std::uint32_t,
                                  std::uint32_t>;

  PrivateBus system;  // started first: the session's bus below takes over the session address
  // Read while the variable still names the first daemon; once session starts it names the second.
  const std::string system_address = getenv("DBUS_SESSION_BUS_ADDRESS");
  std::unique_ptr<sdbus::IConnection> system_side = sdbus::createSessionBusConnection();
  PrivateBus session;
  ScopedEnv system_bus{"DBUS_SYSTEM_BUS_ADDRESS", system_address.c_str()};
  std::unique_ptr<sdbus::IConnection> session_side = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> manager;
  std::unique_ptr<sdbus::IObject> logind;
  std::vector<std::uint32_t> flags_asked;

  ~DisplayKeptAwakeTest() override {
    // The loops stop before any member is destroyed, because the session manager's handler writes
    // to flags_asked from the loop's thread.
    session_side->leaveEventLoop();
    system_side->leaveEventLoop();
  }

  void offer_session_manager(std::uint32_t inhibited_flags) {
    manager = serve(*session_side, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                    "org.gnome.SessionManager", "IsInhibited",
                    [this, inhibited_flags](std::uint32_t flags) {
                      flags_asked.push_back(flags);
                      // Any shared bit counts as inhibited: asked for 8, a manager holding 1 | 4
                      // answers false.
                      return (flags & inhibited_flags) != 0;
                    });
  }

  void offer_logind(std::vector<Inhibitor> inhibitors) {
    logind = serve(*system_side, "org.freedesktop.login1", "/org/freedesktop/login1",
                   "org.freedesktop.login1.Manager", "ListInhibitors",
                   [inhibitors] { return inhibitors; });
  }

  bool ask() {
    // Both loops stay running after the answer, so a test that swaps a service has to stop that
    // side's loop itself.
    session_side->enterEventLoopAsync();
    system_side->enterEventLoopAsync();
    return make_display_kept_awake()();
  }
};

TEST_F(DisplayKeptAwakeTest, GnomesIdleInhibitorKeepsTheDisplayAwake) {
  offer_session_manager(8);
  EXPECT_TRUE(ask());
  // Comparing the whole vector also shows that the manager was asked just once.
  EXPECT_EQ(flags_asked, std::vector<std::uint32_t>{8}) << "the idle flag alone";
}

TEST_F(DisplayKeptAwakeTest, OtherGnomeInhibitorsDoNot) {
  offer_session_manager(1 | 4);  // log-out and suspend
  EXPECT_FALSE(ask());
}

TEST_F(DisplayKeptAwakeTest, LogindsBlockingIdleInhibitorsCountOnTheSystemBus) {
  struct Case {
    std::vector<Inhibitor> inhibitors;
    bool kept_awake;
  };
  // The first field is a colon-separated list of what is inhibited and the fourth is the mode.
  // "sleep:idle" with "block" counts, "idle" with "delay" does not, and a match may sit behind
  // other entries.
  const Case cases[] = {
      {{{"sleep:idle", "player", "video", "block", 1000, 1}}, true},
      {{{"shutdown", "a", "b", "block", 0, 1}, {"idle", "call", "talk", "block", 1000, 2}}, true},
      {{{"idle", "player", "video", "delay", 1000, 1}}, false},
      {{{"sleep:shutdown", "updater", "", "block", 0, 1}}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    offer_logind(c.inhibitors);
    EXPECT_EQ(ask(), c.kept_awake);
    // The loop stops before its object goes. The next offer_logind takes the same name and path,
    // and builds its new object before the assignment would drop the old one, so both must be
    // freed here.
    system_side->leaveEventLoop();
    system_side->releaseName("org.freedesktop.login1");
    logind.reset();
  }
}

TEST_F(DisplayKeptAwakeTest, NoServiceAnywhereMeansNotKeptAwake) {
  // First both buses run without the services, then neither bus can be reached; both cases must
  // give false rather than an error.
  EXPECT_FALSE(ask());
  ScopedEnv nowhere("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  ScopedEnv nothing("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  EXPECT_FALSE(make_display_kept_awake()());
}

}  // namespace
}  // namespace tessaloon::platform

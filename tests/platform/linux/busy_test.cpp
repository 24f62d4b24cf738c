#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>
#include <xcb/xcb.h>

#include "platform/busy.h"
#include "support/asked_in_time.h"
#include "support/config_files.h"
#include "support/eventually.h"
#include "support/listening_socket.h"
#include "support/scoped_environment.h"
#include "support/tray_host.h"
#include "support/x_server.h"

namespace tessaloon::platform {
namespace {

using std::chrono::milliseconds;

// Its deadline with room for a loaded machine; far below what a raised deadline would take.
constexpr milliseconds IN_TIME{1500};

BusySignal signal_named(std::string_view name) {
  for (BusySignal& signal : busy_signals()) {
    if (signal.name == name)
      return std::move(signal);
  }
  ADD_FAILURE() << "no busy signal " << name;
  return {};
}

// What the one signal of that name gives, asked as the program asks it.
test::TimelyAnswer asked(std::string_view name) {
  return test::asked_in_time(busy_source_of({signal_named(name)}), IN_TIME);
}

const test::TimelyAnswer FREE{std::optional<BusyReason>()};

// A process stopped with SIGSTOP for as long as this lives: it holds its connections but reads
// nothing from them.
class Stopped {
 public:
  explicit Stopped(pid_t process) : _process(process) { EXPECT_EQ(kill(process, SIGSTOP), 0); }
  ~Stopped() { kill(_process, SIGCONT); }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;

 private:
  pid_t _process;
};

// Where a desktop keeps its do-not-disturb, played on a private bus: the method that reads it,
// the two arguments naming it, the value it has when on, and whether it comes wrapped in one more
// variant (as the portal sends it).
struct DesktopSetting {
  const char* signal;
  const char* service;
  const char* path;
  const char* interface;
  const char* method;
  std::string group;
  std::string key;
  bool on_value;
  bool wrapped;
};

const DesktopSetting DESKTOPS[] = {
    {"kde-inhibited", "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
     "org.freedesktop.DBus.Properties", "Get", "org.freedesktop.Notifications", "Inhibited", true,
     false},
    {"xfce-do-not-disturb", "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
     "xfce4-notifyd", "/do-not-disturb", true, false},
    {"gnome-show-banners", "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
     "org.freedesktop.portal.Settings", "Read", "org.gnome.desktop.notifications", "show-banners",
     false, true},
};

// The desktop's service on a bus of the test's own, answering the one setting it keeps.
class DesktopService {
 public:
  DesktopService(const DesktopSetting& setting, bool on)
      : _object(sdbus::createObject(*_connection, setting.path)) {
    if (std::string_view(setting.interface) == PROPERTIES)
      serve_property(setting, on);
    else
      serve_method(setting, on);
    _object->finishRegistration();
    _connection->requestName(setting.service);
    _connection->enterEventLoopAsync();
  }
  ~DesktopService() { _connection->leaveEventLoop(); }
  DesktopService(const DesktopService&) = delete;
  DesktopService& operator=(const DesktopService&) = delete;

 private:
  static constexpr std::string_view PROPERTIES = "org.freedesktop.DBus.Properties";

  // The bus library answers Properties.Get itself for a property of an object.
  void serve_property(const DesktopSetting& setting, bool on) {
    _object->registerProperty(setting.key).onInterface(setting.group).withGetter([setting, on] {
      return on ? setting.on_value : !setting.on_value;
    });
  }

  void serve_method(const DesktopSetting& setting, bool on) {
    _object->registerMethod(
        setting.interface, setting.method, "ss", "v", [setting, on](sdbus::MethodCall call) {
          std::string group, key;
          call >> group >> key;
          if (group != setting.group || key != setting.key)
            throw sdbus::Error("org.freedesktop.DBus.Error.UnknownProperty", group + " " + key);
          answer(call, setting, on ? setting.on_value : !setting.on_value);
        });
  }

  static void answer(sdbus::MethodCall& call, const DesktopSetting& setting, bool value) {
    sdbus::MethodReply reply = call.createReply();
    if (setting.wrapped)
      reply.openVariant("v");
    reply << sdbus::Variant(value);
    if (setting.wrapped)
      reply.closeVariant();
    reply.send();
  }

  test::PrivateBus _bus;
  std::unique_ptr<sdbus::IConnection> _connection = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> _object;
};

TEST(LinuxBusy, EachDesktopsDoNotDisturbIsReadFromItsService) {
  for (const DesktopSetting& desktop : DESKTOPS) {
    for (const bool on : {true, false}) {
      const DesktopService service(desktop, on);
      const std::optional<BusyReason> expected = on ? std::optional(DO_NOT_DISTURB) : std::nullopt;
      EXPECT_EQ(asked(desktop.signal), test::TimelyAnswer(expected))
          << desktop.signal << " on " << on;
    }
  }
}

TEST(LinuxBusy, ASessionBusThatDoesNotAnswerIsGivenUpInTime) {
  const test::TempDir dir;
  const test::ListeningSocket silent(dir / "bus");
  const test::ScopedEnvironment bus(
      {"DBUS_SESSION_BUS_ADDRESS"},
      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "bus").string()}});
  for (const DesktopSetting& desktop : DESKTOPS)
    EXPECT_EQ(asked(desktop.signal), FREE) << desktop.signal;
}

xcb_atom_t atom(xcb_connection_t* x, std::string_view name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(
          x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
      std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A 32-bit property of the X display's root window, as a window manager sets it.
void set_root_property(xcb_connection_t* x, const char* name, xcb_atom_t type,
                       std::uint32_t value) {
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, atom(x, name), type, 32, 1, &value);
}

// An X display whose window manager names the root window itself active, in the state given.
class XDesktop {
 public:
  explicit XDesktop(const char* state) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
    set_root_property(x.get(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, root);
    set_root_property(x.get(), "_NET_WM_STATE", XCB_ATOM_ATOM, atom(x.get(), state));
    // A round trip: the server has taken both before the test asks.
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
  }

  pid_t server() const { return _x.server(); }

 private:
  test::ScopedEnvironment _session{{"XDG_SESSION_TYPE", "WAYLAND_DISPLAY"},
                                   {{"XDG_SESSION_TYPE", "x11"}}};
  test::PrivateX _x;
};

TEST(LinuxBusy, AFullScreenWindowInFrontIsReadFromTheXDisplay) {
  const std::pair<const char*, std::optional<BusyReason>> cases[] = {
      {"_NET_WM_STATE_FULLSCREEN", FULL_SCREEN},
      {"_NET_WM_STATE_ABOVE", std::nullopt},
  };
  for (const auto& [state, expected] : cases) {
    const XDesktop desktop(state);
    EXPECT_EQ(asked("x11-full-screen"), test::TimelyAnswer(expected)) << state;
  }
}

// Back, it answers again: the question that hung there has ended before the test does.
TEST(LinuxBusy, AnXDisplayThatDoesNotAnswerIsGivenUpInTime) {
  const XDesktop desktop("_NET_WM_STATE_FULLSCREEN");
  const BusySource source = busy_source_of({signal_named("x11-full-screen")});
  {
    const Stopped server(desktop.server());
    EXPECT_EQ(test::asked_in_time(source, IN_TIME), FREE);
  }
  EXPECT_TRUE(test::eventually([&] { return source() == FULL_SCREEN; }));
}

}  // namespace
}  // namespace tessaloon::platform

/*
 * Plays both sides of the Linux tray protocol over D-Bus: a throwaway bus daemon, the host that
 * items register with, and a client that reads and clicks an item's menu. The bus has to be
 * constructed first, because the panel and the client connect to whatever DBUS_SESSION_BUS_ADDRESS
 * names at that moment. The panel's callbacks run on its event loop thread and append to lists
 * under one mutex. The waiting methods read those lists from the test's thread through counters of
 * what was taken, so a signal that came before the wait is still found.
 */
#include "support/tray_host.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace tessaloon::test {

namespace {

constexpr auto PATIENCE = std::chrono::seconds(10);
constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* MENU_INTERFACE = "com.canonical.dbusmenu";

using Properties = std::map<std::string, sdbus::Variant>;
using Layout = sdbus::Struct<std::int32_t, Properties, std::vector<sdbus::Variant>>;

// Reads errno itself, so the failing call belongs right in the argument, with nothing in between
// that could change errno.
void fail_on(bool failed, const char* what) {
  if (failed) {
    throw std::system_error(errno, std::generic_category(), what);
  }
}

// No service activation: nothing answers on this bus but what the test starts.
std::string bus_config(const std::filesystem::path& dir) {
  // With unix:dir the daemon picks the socket's name inside dir itself, so the address has to be
  // read back from it.
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:dir=" +
         dir.string() +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

// Takes one byte at a time. End of file and a read error end the line as a newline does, so a
// daemon that exits without printing gives an empty string.
std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') {
    line += c;
  }
  return line;
}

// Leaves out the third member, the children; layout() unpacks those itself.
MenuRow to_row(const Layout& layout) {
  return MenuRow{layout.get<0>(), layout.get<1>()};
}

}  // namespace

PrivateBus::PrivateBus() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaloon-bus-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern holds the folder's real path afterwards.
  fail_on(mkdtemp(pattern.data()) == nullptr, "mkdtemp");
  _dir = pattern;
  const std::filesystem::path config = _dir / "bus.conf";
  // The unnamed stream closes at the end of this statement, so the configuration is on disk before
  // the daemon reads it.
  std::ofstream(config) << bus_config(_dir);

  int pipe_fds[2];
  fail_on(pipe(pipe_fds) != 0, "pipe");
  const std::string config_arg = "--config-file=" + config.string();
  _daemon = fork();
  fail_on(_daemon < 0, "fork");
  if (_daemon == 0) {
    // The bus dies with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // --print-address writes to standard output, which from here on is the pipe the parent reads.
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    execlp("dbus-daemon", "dbus-daemon", config_arg.c_str(), "--nofork", "--print-address",
           static_cast<char*>(nullptr));
    // Reached only when the exec failed. _exit skips the exit handlers and buffered output that
    // the child inherited from the test.
    _exit(127);
  }
  // While the parent held its own write end open, read_line would never see end of file if the
  // daemon died silently.
  close(pipe_fds[1]);
  const std::string address = read_line(pipe_fds[0]);
  close(pipe_fds[0]);
  if (address.empty()) {
    throw std::runtime_error("dbus-daemon gave no address");
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

PrivateBus::~PrivateBus() {
  kill(_daemon, SIGTERM);
  // Reaps the child, so the daemon is gone before its folder is removed.
  waitpid(_daemon, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(_dir, ignored);
}

TrayPanel::TrayPanel() : _connection(sdbus::createSessionBusConnection()) {
  _watcher = sdbus::createObject(*_connection, "/StatusNotifierWatcher");
  _watcher->registerMethod("RegisterStatusNotifierItem")
      .onInterface(WATCHER_NAME)
      .implementedAs([this](const std::string& service) {
        std::lock_guard lock(_mutex);
        _items.push_back(service);
        _changed.notify_all();
      });
  _watcher->finishRegistration();
  // The rule names no sender, so it hears these signals from every item on the bus. The match
  // lasts as long as the returned slot, which is why the slots are members.
  auto menu_signal = [this](const char* member) {
    return _connection->addMatch(
        std::string("type='signal',interface='") + MENU_INTERFACE + "',member='" + member + "'",
        [this](sdbus::Message& message) { record_menu_signal(message); });
  };
  _layout_updates = menu_signal("LayoutUpdated");
  _property_updates = menu_signal("ItemsPropertiesUpdated");
  _item_updates =
      _connection->addMatch(std::string("type='signal',interface='") + ITEM_INTERFACE + "'",
                            [this](sdbus::Message& message) {
                              std::lock_guard lock(_mutex);
                              _item_signals.push_back(message.getMemberName());
                              _changed.notify_all();
                            });
  // The name comes last, so an item never reaches a watcher that cannot answer yet.
  _connection->requestName(WATCHER_NAME);
  // Callbacks run from here on, on the loop's own thread, with the object and all three matches in
  // place.
  _connection->enterEventLoopAsync();
}

TrayPanel::~TrayPanel() {
  // Joins the loop's thread, so no callback touches the lists while the members are being
  // destroyed.
  _connection->leaveEventLoop();
  // Released while still connected, so a panel started next can claim the name at once.
  _connection->releaseName(WATCHER_NAME);
}

// Decodes without the lock, since the message belongs to this callback alone; only the append is
// shared.
void TrayPanel::record_menu_signal(sdbus::Message& message) {
  MenuSignal heard;
  heard.member = message.getMemberName();
  if (heard.member == "LayoutUpdated") {
    std::int32_t parent = 0;
    message >> heard.revision >> parent;
  } else {
    // Reads just the first argument, the changed properties. An id without toggle-state or visible
    // gets no entry in that map, so a missing entry means "not sent", not 0 or false.
    std::vector<sdbus::Struct<std::int32_t, Properties>> updated;
    message >> updated;
    for (const auto& item : updated) {
      auto state = item.get<1>().find("toggle-state");
      if (state != item.get<1>().end()) {
        heard.toggle[item.get<0>()] = state->second.get<std::int32_t>();
      }
      auto visible = item.get<1>().find("visible");
      if (visible != item.get<1>().end()) {
        heard.visible[item.get<0>()] = visible->second.get<bool>();
      }
    }
  }
  std::lock_guard lock(_mutex);
  _signals.push_back(std::move(heard));
  _changed.notify_all();
}

// Hands out registrations in order, one for each call. With one recorded and none taken, 1 > 0
// returns the first at once and the counter becomes 1; the next call then waits for a second item.
std::string TrayPanel::wait_for_item() {
  std::unique_lock lock(_mutex);
  if (!_changed.wait_for(lock, PATIENCE, [this] { return _items.size() > _items_taken; })) {
    throw std::runtime_error("no item registered with the watcher");
  }
  return _items[_items_taken++];
}

MenuSignal TrayPanel::wait_for_menu_signal(const std::string& member) {
  std::unique_lock lock(_mutex);
  // Skipped signals are used up for good. With ItemsPropertiesUpdated and then LayoutUpdated
  // recorded, a wait for LayoutUpdated steps the counter to 1, returns that entry and leaves 2, so
  // the earlier one can no longer be waited for.
  auto next = [&] {
    while (_signals_taken < _signals.size() && _signals[_signals_taken].member != member) {
      ++_signals_taken;
    }
    return _signals_taken < _signals.size();
  };
  if (!_changed.wait_for(lock, PATIENCE, next)) {
    throw std::runtime_error("no " + member + " signal came");
  }
  return _signals[_signals_taken++];
}

std::string TrayPanel::wait_for_item_signal() {
  std::unique_lock lock(_mutex);
  if (!_changed.wait_for(lock, PATIENCE,
                         [this] { return _item_signals.size() > _item_signals_taken; })) {
    throw std::runtime_error("no item signal came");
  }
  return _item_signals[_item_signals_taken++];
}

// Throws std::out_of_range when the key is missing and an sdbus error when the value has another
// type; has() tells beforehand whether the key is there.
std::string MenuRow::text(const std::string& key) const {
  return props.at(key).get<std::string>();
}

std::int32_t MenuRow::number(const std::string& key) const {
  return props.at(key).get<std::int32_t>();
}

bool MenuRow::flag(const std::string& key) const {
  return props.at(key).get<bool>();
}

TrayClient::TrayClient(const std::string& item_bus_name)
    : _connection(sdbus::createSessionBusConnection()),
      _item(sdbus::createProxy(*_connection, item_bus_name, "/StatusNotifierItem")),
      _menu(sdbus::createProxy(*_connection, item_bus_name, "/MenuBar")),
      _bus(sdbus::createProxy(*_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus")) {}

sdbus::Variant TrayClient::item_property(const std::string& name) {
  return _item->getProperty(name).onInterface(ITEM_INTERFACE);
}

sdbus::Variant TrayClient::menu_property(const std::string& name) {
  return _menu->getProperty(name).onInterface(MENU_INTERFACE);
}

// Children arrive as variants that wrap the same structure. Only the direct children become rows:
// deeper levels are dropped, even when depth -1 asks for the whole tree.
MenuLayout TrayClient::layout(std::int32_t parent, std::int32_t depth,
                              const std::vector<std::string>& names) {
  MenuLayout result;
  Layout root;
  _menu->callMethod("GetLayout")
      .onInterface(MENU_INTERFACE)
      .withArguments(parent, depth, names)
      .storeResultsTo(result.revision, root);
  result.root = to_row(root);
  for (const sdbus::Variant& child : root.get<2>()) {
    result.rows.push_back(to_row(child.get<Layout>()));
  }
  return result;
}

// With no result to store, the call is made as the statement ends, and it still waits for the
// reply.
void TrayClient::click(std::int32_t id) {
  _menu->callMethod("Event")
      .onInterface(MENU_INTERFACE)
      .withArguments(id, std::string("clicked"), sdbus::Variant(std::int32_t{0}), std::uint32_t{0});
}

bool TrayClient::about_to_show(std::int32_t id) {
  bool needs_update = false;
  _menu->callMethod("AboutToShow")
      .onInterface(MENU_INTERFACE)
      .withArguments(id)
      .storeResultsTo(needs_update);
  return needs_update;
}

// Asks the bus daemon rather than the owner, so it also answers for a name whose owner has gone.
bool TrayClient::name_has_owner(const std::string& name) {
  bool owned = false;
  _bus->callMethod("NameHasOwner")
      .onInterface("org.freedesktop.DBus")
      .withArguments(name)
      .storeResultsTo(owned);
  return owned;
}

void TrayClient::ping(const std::string& name) {
  // The temporary proxy lives to the end of the full expression, which is also when the call is
  // made and answered.
  sdbus::createProxy(*_connection, name, "/")
      ->callMethod("Ping")
      .onInterface("org.freedesktop.DBus.Peer");
}

}  // namespace tessaloon::test

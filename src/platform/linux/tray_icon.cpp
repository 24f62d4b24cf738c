/*
 * Shows a status icon with a menu over the session D-Bus and serves it on the thread that calls
 * run() until stop() ends it. run() connects, registers the item and menu objects, announces its
 * bus name to the watcher and then loops in serve_events(), where panel requests are answered.
 * Menu answers come from MenuModel's cached states, while update_status() hands the tooltip and
 * greyed state to the property getters through fields under _status_mutex. _session is set only
 * while the objects are being served, so updates outside that span send no signals. stop() wakes
 * the loop through an eventfd, and a run() with nothing to serve through a condition variable.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/console.h"
#include "platform/linux/clock_changes.h"
#include "platform/linux/freed_memory.h"
#include "platform/tray_failure.h"
#include "platform/tray_icon.h"

namespace tessaloon::platform {

namespace {

constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* MENU_INTERFACE = "com.canonical.dbusmenu";
constexpr const char* MENU_PATH = "/MenuBar";
// Doubles as the watcher's bus name, matched in open(), and as the interface that announce()
// calls.
constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr const char* WATCHER_PATH = "/StatusNotifierWatcher";
constexpr const char* INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr SourceText NO_BUS_LINE =
    USER_TEXT("Tray",
              "Tessaloon: нет сеансовой шины D-Bus, поэтому нет значка в области уведомлений; "
              "напоминания показываются в окне напоминаний.");
constexpr SourceText NO_HOST_LINE = USER_TEXT(
    "Tray",
    "Tessaloon: нет области уведомлений (StatusNotifierItem) — значок появится, когда она "
    "запустится.");

using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;
using Properties = std::map<std::string, sdbus::Variant>;
using Layout = sdbus::Struct<std::int32_t, Properties, std::vector<sdbus::Variant>>;
using ItemProperties = sdbus::Struct<std::int32_t, Properties>;
using RemovedProperties = sdbus::Struct<std::int32_t, std::vector<std::string>>;
using MenuEvent = sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>;

// Whatever a callback of ours throws stays on this side of sd-bus, which is C and cannot carry it:
// each is run through tray_guarded, with what it was doing.
constexpr SourceText SHOWING_STATUS =
    USER_TEXT("Tray", "не удалось показать подсказку или состояние значка");
constexpr SourceText SERVING = USER_TEXT("Tray", "сбой связи по D-Bus");
constexpr SourceText TELLING_CLOCK_CHANGE =
    USER_TEXT("Tray", "не удалось сообщить о переводе часов");
constexpr SourceText FOLLOWING_HOST =
    USER_TEXT("Tray", "не удалось проследить за появлением области уведомлений");

// The process id keeps processes apart and the counter keeps icons within one process apart: in
// process 4321 the first name ends in "-4321-1" and the second in "-4321-2".
std::string next_bus_name() {
  static std::atomic<int> counter{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Each pixel as the bytes A, R, G, B: network byte order of 0xAARRGGBB.
std::vector<Pixmap> to_pixmaps(const std::vector<TrayImage>& images) {
  std::vector<Pixmap> pixmaps;
  for (const TrayImage& image : images) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(image.argb.size() * 4);
    for (std::uint32_t pixel : image.argb) {
      // Shifting from the top byte down fixes the order whatever the machine's own byte order:
      // 0x80FF4020 is stored as 80, FF, 40, 20.
      for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
      }
    }
    pixmaps.emplace_back(image.width, image.height, std::move(bytes));
  }
  return pixmaps;
}

// dbusmenu reads a single underscore as a mnemonic mark.
std::string escape_mnemonics(const std::string& label) {
  std::string escaped;
  for (char c : label) {
    escaped += c;
    // The underscore just copied gets a twin, so "save_as" goes out as "save__as" and is shown
    // with one underscore.
    if (c == '_') {
      escaped += '_';
    }
  }
  return escaped;
}

using Lines = std::vector<std::string>;

// The tooltip's description: plain text, a line each.
std::string joined_lines(const Lines& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The break goes before every line but the first, so one line stays as it is, no lines give an
    // empty string and the text never ends in an added break.
    joined += (i == 0 ? "" : "\n") + lines[i];
  }
  return joined;
}

sdbus::Error unknown_item(std::int32_t id) {
  return sdbus::Error(INVALID_ARGS, "no menu item " + std::to_string(id));
}

// Reads an array argument one element at a time: a request costs its own message and no copy of
// it, however many elements it carries.
template <typename Element, typename Visit>
void read_each(sdbus::Message& message, FloodWatch& floods, Visit&& visit) {
  // The read position must stand at the array. Afterwards it stands just past it, so two calls in
  // a row read two arguments in a row, as GetGroupProperties does with its ids and names.
  if (!message.enterContainer(sdbus::signature_of<Element>::str())) {
    throw sdbus::Error(INVALID_ARGS, "an array was expected");
  }
  while (true) {
    Element element;
    if (!(message >> element)) {
      break;
    }
    // Counted per element and not per message, so one request with 10,000 ids counts 10,000 times.
    floods.served();
    visit(element);
  }
  // Reaching the end of the array is what makes the last read fail. That state has to be cleared
  // before the message can be read further.
  message.clearFlags();
  message.exitContainer();
}

// Every property an item of ours can have.
constexpr std::array<std::string_view, 7> PROPERTY_NAMES = {
    "children-display", "enabled", "visible", "type", "toggle-type", "toggle-state", "label"};

// The properties a request wants: all, or only those named, each once and only where an item can
// have it, so that no list of names grows with the request.
struct WantedProperties {
  bool all = true;
  std::vector<std::string> names;

  static WantedProperties only(std::vector<std::string> names) { return {false, std::move(names)}; }

  static WantedProperties read(sdbus::Message& message, FloodWatch& floods) {
    WantedProperties wanted;
    read_each<std::string>(message, floods, [&wanted](const std::string& name) {
      // Even an unknown name turns the request into a selection: a list holding just "foo" yields
      // no properties, while an empty list leaves all set and yields every one.
      wanted.all = false;
      const bool known =
          std::find(PROPERTY_NAMES.begin(), PROPERTY_NAMES.end(), name) != PROPERTY_NAMES.end();
      if (known &&
          std::find(wanted.names.begin(), wanted.names.end(), name) == wanted.names.end()) {
        wanted.names.push_back(name);
      }
    });
    return wanted;
  }
};

// The menu as dbusmenu sees it: the root is id 0, entry i is id i + 1. Check states are read
// only in refresh(), on the loop thread.
class MenuModel {
 public:
  MenuModel(std::vector<TrayMenuEntry> entries, Translate localized)
      : _localized(std::move(localized)),
        _entries(std::move(entries)),
        _checks(_entries.size(), false),
        _visible(_entries.size(), true) {}

  std::uint32_t revision() const { return _revision; }
  void bump_revision() { ++_revision; }

  // Reads every check state and visibility anew; tells whether any of them changed.
  bool refresh() {
    bool changed = false;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      if (_entries[i].kind == TrayMenuEntry::Kind::checkable && _entries[i].checked) {
        // The value that stands if the callback throws: the item then counts as unchecked.
        bool checked = false;
        tray_guarded(_localized, READING_CHECK_STATE, [&] { checked = _entries[i].checked(); });
        // Compared before the new value is stored. The callback has already run by now, so an
        // earlier change skips only the comparison and no item is left unread.
        changed = changed || checked != _checks[i];
        _checks[i] = checked;
      }
      if (_entries[i].visible) {
        // If the callback throws, the item stays visible and within the user's reach.
        bool visible = true;
        tray_guarded(_localized, READING_VISIBILITY, [&] { visible = _entries[i].visible(); });
        changed = changed || visible != _visible[i];
        _visible[i] = visible;
      }
    }
    return changed;
  }

  // Takes ids straight from the bus. With three entries, 0 to 3 pass, the root included, and -1
  // and 4 do not.
  bool has(std::int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) <= _entries.size();
  }

  // Not for the root: id 0 would wrap round to the largest index, and at() would throw
  // std::out_of_range.
  const TrayMenuEntry& entry(std::int32_t id) const { return _entries.at(index_of(id)); }

  std::size_t item_count() const { return _entries.size(); }

  // The id must have passed has(). A wanted name the item lacks is left out without an error, so
  // the result can be empty; GetProperty turns that into an error itself.
  Properties properties(std::int32_t id, const WantedProperties& wanted) const {
    Properties all =
        id == 0 ? Properties{{"children-display", std::string("submenu")}} : item_properties(id);
    if (wanted.all) {
      return all;
    }
    Properties chosen;
    for (const std::string& name : wanted.names) {
      if (auto found = all.find(name); found != all.end()) {
        chosen.insert(*found);
      }
    }
    return chosen;
  }

  // depth < 0 takes the whole tree below parent; 0 only parent itself.
  Layout layout(std::int32_t parent, std::int32_t depth, const WantedProperties& wanted) const {
    std::vector<sdbus::Variant> children;
    // Only the root has children, so the recursion ends one level down even when a negative depth
    // goes on falling. With three entries, layout(0, 1, ...) gives the root and three children,
    // and layout(2, -1, ...) gives the second entry alone.
    if (parent == 0 && depth != 0) {
      for (std::size_t i = 0; i < _entries.size(); ++i) {
        children.emplace_back(layout(id_of(i), depth - 1, wanted));
      }
    }
    return Layout(parent, properties(parent, wanted), std::move(children));
  }

  // toggle-state of every checkable item and visible of every item that can hide, as
  // ItemsPropertiesUpdated carries them.
  std::vector<ItemProperties> changing_states() const {
    std::vector<ItemProperties> states;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      std::vector<std::string> names;
      if (_entries[i].kind == TrayMenuEntry::Kind::checkable) {
        names.push_back("toggle-state");
      }
      if (_entries[i].visible) {
        names.push_back("visible");
      }
      // Items whose state is fixed are left out. The others are sent with their current values,
      // whether or not these differ from the last ones sent.
      if (!names.empty()) {
        states.emplace_back(id_of(i), properties(id_of(i), WantedProperties::only(names)));
      }
    }
    return states;
  }

 private:
  static std::size_t index_of(std::int32_t id) { return static_cast<std::size_t>(id - 1); }
  static std::int32_t id_of(std::size_t index) { return static_cast<std::int32_t>(index + 1); }

  Properties item_properties(std::int32_t id) const {
    const TrayMenuEntry& item = entry(id);
    // A hidden item stays in the layout with visible set to false. Leaving it out is not needed,
    // and ids remain plain positions in _entries.
    Properties props{{"enabled", true}, {"visible", static_cast<bool>(_visible[index_of(id)])}};
    switch (item.kind) {
      case TrayMenuEntry::Kind::separator:
        props["type"] = std::string("separator");
        break;
      case TrayMenuEntry::Kind::checkable:
        props["toggle-type"] = std::string("checkmark");
        props["toggle-state"] = std::int32_t{_checks[index_of(id)] ? 1 : 0};
        // A checkable item needs a label just as a plain one does; a separator gets none.
        [[fallthrough]];
      case TrayMenuEntry::Kind::item:
        props["label"] = escape_mnemonics(item.label);
        break;
    }
    return props;
  }

  Translate _localized;
  // Has to stay declared before _checks and _visible, which take their size from it during
  // construction.
  std::vector<TrayMenuEntry> _entries;
  // Answers to the panel come from this cache and not from the callbacks, so they agree with each
  // other between two refreshes. Items without a callback keep the starting values, unchecked and
  // visible.
  std::vector<bool> _checks;
  std::vector<bool> _visible;
  // Goes out with both the GetLayout reply and LayoutUpdated, so a panel can tell whether the
  // layout it holds is current.
  std::uint32_t _revision = 1;
};

// The distinct ids of the menu's own items a request names, in the order first named: never more
// than the menu has, whatever the request's size.
class NamedItems {
 public:
  // One flag more than there are items, so that an id, the root's 0 included, is its own index.
  explicit NamedItems(const MenuModel& menu) : _menu(menu), _named(menu.item_count() + 1, false) {}

  void note(std::int32_t id) {
    // has() must come first, as it keeps the index inside _named. On a menu of three, the request
    // 3, 9, 1, 3 leaves 3, 1.
    if (_menu.has(id) && !_named[static_cast<std::size_t>(id)]) {
      _named[static_cast<std::size_t>(id)] = true;
      _ids.push_back(id);
    }
  }
  const std::vector<std::int32_t>& ids() const { return _ids; }

 private:
  const MenuModel& _menu;
  std::vector<bool> _named;
  std::vector<std::int32_t> _ids;
};

// What lives on the bus while run() serves it; members go in reverse order, the connection last.
struct Session {
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<sdbus::IObject> item;
  std::unique_ptr<sdbus::IObject> menu;
  std::unique_ptr<sdbus::IProxy> watcher;
  // Holds the match rule in place; the signal handler goes when this slot is destroyed, before the
  // proxy it leads to.
  sdbus::Slot watcher_appears;
};

// Three locks split the shared state: _mutex guards stopping, _session_mutex the pointer to the
// live session, and _status_mutex what the panel is shown. No method here holds two of them at
// once, so they need no locking order among themselves.
class SniTrayIcon final : public TrayIcon {
 public:
  // The order of the members matters here: _menu copies _localized, and _clicks asks _menu for its
  // size, so each must be declared after what it uses.
  explicit SniTrayIcon(TrayIconSpec definition)
      : _id(std::move(definition.id)),
        _title(std::move(definition.title)),
        _images(std::move(definition.images)),
        _tooltip(std::move(definition.tooltip)),
        _greyed(std::move(definition.greyed)),
        _clock_changed(std::move(definition.clock_changed)),
        _clock(std::move(definition.clock)),
        _localized(std::move(definition.localized)),
        _menu(std::move(definition.menu), _localized),
        _clicks(_menu.item_count()),
        _stop_signal(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  void run() override {
    std::unique_ptr<sdbus::IConnection> connection = connect();
    if (connection && publish(connection.get())) {
      serve_until_stopped(std::move(connection));
    }
    // Returns at once after a normal end, since stop() has set _stopped by then. If there was no
    // bus, or serving failed, this keeps run() blocked until stop() as its caller expects.
    wait_for_stop();
  }

  // Belongs on the thread inside run(), for instance in a menu action, because it touches _menu
  // and reads _session without a lock. The revision rises even if no state changed, so the panel
  // is told to read the menu again in any case.
  void update_menu() override {
    _menu.refresh();
    _menu.bump_revision();
    if (_session == nullptr) {
      return;
    }
    // Parent 0 is the root, so the signal covers the whole menu.
    _session->menu->emitSignal("LayoutUpdated")
        .onInterface(MENU_INTERFACE)
        .withArguments(_menu.revision(), std::int32_t{0});
    _session->menu->emitSignal("ItemsPropertiesUpdated")
        .onInterface(MENU_INTERFACE)
        .withArguments(_menu.changing_states(), std::vector<RemovedProperties>{});
  }

  void update_status() override {
    std::string tip;
    bool greyed = false;
    // The callbacks run before any lock is taken, so a slow one does not hold up the property
    // getters. One that throws leaves an empty tooltip or an icon that is not greyed.
    tray_guarded(_localized, READING_STATUS,
                 [&] { tip = joined_lines(_tooltip ? _tooltip() : Lines{}); });
    tray_guarded(_localized, READING_STATUS, [&] { greyed = _greyed && _greyed(); });
    bool tip_changed = false, picture_changed = false;
    {
      // The new values are stored before the signals go out, because a panel answers a signal by
      // reading the property again. They are kept without a session too, which is how the first
      // tooltip is ready before the item is registered.
      std::lock_guard lock(_status_mutex);
      tip_changed = tip != _shown_tip;
      picture_changed = greyed != _shown_greyed;
      _shown_tip = std::move(tip);
      _shown_greyed = greyed;
    }
    // Not under _status_mutex: the property getters take it inside sd-bus, which sending needs.
    std::lock_guard lock(_session_mutex);
    // The lock is held while sending because the Session is a local of serve_until_stopped(),
    // which must take the same lock to clear the pointer before the Session is destroyed.
    if (_session == nullptr) {
      return;
    }
    tray_guarded(_localized, SHOWING_STATUS, [&] {
      if (tip_changed) {
        _session->item->emitSignal("NewToolTip").onInterface(ITEM_INTERFACE);
      }
      if (picture_changed) {
        _session->item->emitSignal("NewIcon").onInterface(ITEM_INTERFACE);
      }
    });
  }

  // May come before, during or after serving, and more than once. _stopped is never reset, so an
  // icon that was stopped cannot be run again.
  void stop() override {
    std::lock_guard lock(_mutex);
    _stopped = true;
    if (_live_connection != nullptr) {
      const std::uint64_t one = 1;
      // An eventfd takes exactly eight bytes, hence the 64-bit integer. Nothing reads the counter
      // back, so the descriptor stays readable and a stop() that comes before the loop's first
      // poll still ends it.
      [[maybe_unused]] const ssize_t written = write(_stop_signal.get(), &one, sizeof one);
    }
    _stop_wanted.notify_all();
  }

  // A host counts as seen once a registration has succeeded, so this is meant to be called after
  // the watcher has had time to reply.
  void report_missing_host(const Translate& localized) override {
    // Without a session bus no host can come, and connect() has said so.
    if (!_host_seen && !_without_bus) {
      write_lines(std::cerr, localized(NO_HOST_LINE) + "\n");
    }
  }

 private:
  std::unique_ptr<sdbus::IConnection> connect() {
    _bus_name = next_bus_name();
    try {
      // The name is requested along with the connection, and kept in _bus_name because announce()
      // and releaseName() need the same one.
      return sdbus::createSessionBusConnection(_bus_name);
    } catch (const sdbus::Error&) {
      _without_bus = true;
      write_lines(std::cerr, _localized(NO_BUS_LINE) + "\n");
      return nullptr;
    }
  }

  // Makes the connection reachable by stop(); false when stop() came first.
  bool publish(sdbus::IConnection* connection) {
    // Checking _stopped and storing the pointer under one lock leaves no gap: stop() either came
    // earlier and is seen here, or comes later, finds the connection and writes to the eventfd.
    std::lock_guard lock(_mutex);
    if (_stopped) {
      return false;
    }
    _live_connection = connection;
    return true;
  }

  // Blocks without spinning until stop(), for a run() that has nothing to serve.
  void wait_for_stop() {
    std::unique_lock lock(_mutex);
    // The condition is tested before waiting, so a stop() that has already come is not missed, and
    // again after each wakeup, so a stray one does not end run().
    _stop_wanted.wait(lock, [this] { return _stopped; });
  }

  // Serves the icon until the loop ends; the bus forgets the name when the session goes.
  void serve_until_stopped(std::unique_ptr<sdbus::IConnection> connection) {
    // Menu states and tooltip are read before anything is on the bus, so the panel's first request
    // finds real values.
    _menu.refresh();
    update_status();
    Session session;
    session.connection = std::move(connection);
    // An error from the bus or from poll() ends the serving but not run(): the pointers below are
    // still cleared, and run() goes on to wait for stop().
    tray_guarded(_localized, SERVING, [&] {
      open(session);
      serve_events(*session.connection);
      // Released before run() returns, so the panel drops the icon at once.
      session.connection->releaseName(_bus_name);
    });
    {
      // Both shared pointers must be cleared before the local session is destroyed at the end of
      // this function, or another thread could reach a dead object.
      std::lock_guard lock(_session_mutex);
      _session = nullptr;
    }
    std::lock_guard lock(_mutex);
    _live_connection = nullptr;
  }

  // sd-bus's own loop, with two more descriptors beside the bus: stop() and the clock being set.
  void serve_events(sdbus::IConnection& connection) {
    for (;;) {
      // Messages sd-bus has already read into its queue no longer make the descriptor readable, so
      // the queue is emptied first; otherwise poll() could sleep with work waiting.
      while (connection.processPendingRequest()) {
        _floods.served();
      }
      _floods.drained();
      // Asked for anew each round, since the events and the timeout depend on what is waiting to
      // be sent and on calls still awaiting a reply.
      const sdbus::IConnection::PollData bus = connection.getEventLoopPollData();
      pollfd watched[] = {
          {bus.fd, bus.events, 0}, {_stop_signal.get(), POLLIN, 0}, {_clock_watch.fd(), POLLIN, 0}};
      // A signal that interrupts poll() is no error; the round just starts over.
      if (poll(watched, 3, bus.getPollTimeout()) < 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "poll");
      }
      // Looked at before the clock, so that no clock callback starts once stop() has been noticed.
      if (watched[1].revents != 0) {
        return;
      }
      if (watched[2].revents != 0) {
        // Done before the callback and also when there is none, so the watch goes on in either
        // case.
        _clock_watch.rearm();
        if (_clock_changed) {
          tray_guarded(_localized, TELLING_CLOCK_CHANGE, _clock_changed);
        }
      }
    }
  }

  // The order counts: both objects are registered before the name is announced, so a panel that
  // asks at once finds them, and _session and its watcher are set before announce() uses them.
  void open(Session& session) {
    session.item = sdbus::createObject(*session.connection, ITEM_PATH);
    register_item(*session.item);
    session.menu = sdbus::createObject(*session.connection, MENU_PATH);
    register_menu(*session.menu);
    {
      std::lock_guard lock(_session_mutex);
      _session = &session;
    }
    session.watcher = sdbus::createProxy(*session.connection, WATCHER_NAME, WATCHER_PATH);
    // A panel that starts or restarts later gets the icon too.
    session.watcher_appears = session.connection->addMatch(
        std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                    "member='NameOwnerChanged',arg0='") +
            WATCHER_NAME + "'",
        [this](sdbus::Message& message) {
          tray_guarded(_localized, FOLLOWING_HOST, [&] {
            std::string name, old_owner, new_owner;
            message >> name >> old_owner >> new_owner;
            // An empty new owner means the watcher has left the bus, so there is nobody to
            // announce to.
            if (!new_owner.empty()) {
              announce();
            }
          });
        });
    // Reaches a watcher that is already running. The match above was added first, so one that
    // starts in between is caught as well, at worst with a second announcement.
    announce();
  }

  // Does not wait for the answer, which arrives later through serve_events(). An error here is
  // ordinary on a desktop without a watcher, so it is not printed; _host_seen just stays as it
  // was.
  void announce() {
    _session->watcher->callMethodAsync("RegisterStatusNotifierItem")
        .onInterface(WATCHER_NAME)
        .withArguments(_bus_name)
        .uponReplyInvoke([this](const sdbus::Error* error) {
          if (error == nullptr) {
            _host_seen = true;
          }
        });
  }

  void register_item(sdbus::IObject& item) {
    auto property = [&item](const char* name, auto getter) {
      item.registerProperty(name).onInterface(ITEM_INTERFACE).withGetter(std::move(getter));
    };
    auto empty_text = [] { return std::string(); };
    auto no_pixmaps = [] { return std::vector<Pixmap>{}; };
    property("Category", [] { return std::string("ApplicationStatus"); });
    property("Id", [this] { return _id; });
    property("Title", [this] { return _title; });
    property("Status", [] { return std::string("Active"); });
    property("WindowId", [] { return std::int32_t{0}; });
    // The icon names are answered with empty text because the picture travels as pixels in
    // IconPixmap.
    property("IconName", empty_text);
    property("IconPixmap", [this] { return current_pixmaps(); });
    property("IconThemePath", empty_text);
    property("OverlayIconName", empty_text);
    property("OverlayIconPixmap", no_pixmaps);
    property("AttentionIconName", empty_text);
    property("AttentionIconPixmap", no_pixmaps);
    property("AttentionMovieName", empty_text);
    property("ToolTip", [this] {
      std::lock_guard lock(_status_mutex);
      // No picture: panels show the icon's own, and a tooltip is asked for on every hover.
      return ToolTip(std::string(), std::vector<Pixmap>{}, _title, _shown_tip);
    });
    property("ItemIsMenu", [] { return true; });
    property("Menu", [] { return sdbus::ObjectPath(MENU_PATH); });

    // The menu is the item's only behaviour, so clicks and scrolls ask for nothing else.
    auto ignore_click = [](std::int32_t, std::int32_t) {};
    // Registered although they do nothing, so that a panel calling them gets a normal reply and
    // not an unknown-method error.
    for (const char* method : {"ContextMenu", "Activate", "SecondaryActivate"}) {
      item.registerMethod(method).onInterface(ITEM_INTERFACE).implementedAs(ignore_click);
    }
    item.registerMethod("Scroll")
        .onInterface(ITEM_INTERFACE)
        .implementedAs([](std::int32_t, const std::string&) {});
    for (const char* signal :
         {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip"}) {
      item.registerSignal(signal).onInterface(ITEM_INTERFACE);
    }
    item.registerSignal("NewStatus").onInterface(ITEM_INTERFACE).withParameters<std::string>();
    // Must come last: this is what puts the members registered above on the bus.
    item.finishRegistration();
  }

  void register_menu(sdbus::IObject& menu) {
    auto property = [&menu](const char* name, auto getter) {
      menu.registerProperty(name).onInterface(MENU_INTERFACE).withGetter(std::move(getter));
    };
    property("Version", [] { return std::uint32_t{3}; });
    property("TextDirection", [] { return std::string("ltr"); });
    property("Status", [] { return std::string("normal"); });
    property("IconThemePath", [] { return std::vector<std::string>{}; });

    auto method = [&menu](const char* name, auto implementation) {
      menu.registerMethod(name)
          .onInterface(MENU_INTERFACE)
          .implementedAs(std::move(implementation));
    };
    // The calls that carry lists are read as they arrive, and their replies name only the
    // menu's own items; ids it does not have are skipped.
    auto streamed = [&menu](const char* name, const char* input, const char* output,
                            auto implementation) {
      // Here the signatures are written by hand, so they must match what the implementation reads
      // and writes: "iias" is two 32-bit integers and an array of strings, read in that order.
      menu.registerMethod(MENU_INTERFACE, name, input, output,
                          [implementation](sdbus::MethodCall call) {
                            sdbus::MethodReply reply = call.createReply();
                            // If this throws, the reply is dropped unsent and the caller gets the
                            // error in its place.
                            implementation(call, reply);
                            reply.send();
                          });
    };
    streamed("GetLayout", "iias", "u(ia{sv}av)",
             [this](sdbus::MethodCall& call, sdbus::MethodReply& reply) {
               std::int32_t parent = 0, depth = 0;
               call >> parent >> depth;
               const WantedProperties wanted = WantedProperties::read(call, _floods);
               // layout() relies on this check, since a wrong id would run past the entries.
               require_item(parent);
               reply << _menu.revision() << _menu.layout(parent, depth, wanted);
             });
    streamed("GetGroupProperties", "aias", "a(ia{sv})",
             [this](sdbus::MethodCall& call, sdbus::MethodReply& reply) {
               NamedItems named(_menu);
               read_each<std::int32_t>(call, _floods,
                                       [&named](std::int32_t id) { named.note(id); });
               const WantedProperties wanted = WantedProperties::read(call, _floods);
               std::vector<ItemProperties> found;
               // On a menu of three, a request for ids 2, 9, 2 gets a single entry, for id 2.
               for (std::int32_t id : named.ids()) {
                 found.emplace_back(id, _menu.properties(id, wanted));
               }
               reply << found;
             });
    method("GetProperty", [this](std::int32_t id, const std::string& name) {
      require_item(id);
      Properties props = _menu.properties(id, WantedProperties::only({name}));
      // One name was asked for, so the map holds either nothing or exactly that property.
      if (props.empty()) {
        throw sdbus::Error(INVALID_ARGS, "no property " + name);
      }
      return props.begin()->second;
    });
    method("Event",
           [this](std::int32_t id, const std::string& event, const sdbus::Variant&, std::uint32_t) {
             // A single event with a wrong id is answered with an error, while EventGroup passes
             // over such an id so that the rest of its events still count.
             require_item(id);
             handle_event(id, event);
           });
    streamed("EventGroup", "a(isvu)", "ai",
             [this](sdbus::MethodCall& call, sdbus::MethodReply& reply) {
               // Events are acted on as they are read, so an item's action runs while the rest of
               // the message is still unread.
               read_each<MenuEvent>(call, _floods, [this](const MenuEvent& event) {
                 if (_menu.has(event.get<0>())) {
                   handle_event(event.get<0>(), event.get<1>());
                 }
               });
               reply << std::vector<std::int32_t>{};
             });
    // The result tells the panel whether it has to fetch the menu again before showing it.
    method("AboutToShow", [this](std::int32_t id) {
      require_item(id);
      return refresh_before_showing();
    });
    streamed("AboutToShowGroup", "ai", "aiai",
             [this](sdbus::MethodCall& call, sdbus::MethodReply& reply) {
               NamedItems named(_menu);
               read_each<std::int32_t>(call, _floods,
                                       [&named](std::int32_t id) { named.note(id); });
               // One refresh covers the whole menu, however many ids were named. If anything
               // changed, all the named ids are returned, not just those of the changed items.
               const bool changed = refresh_before_showing();
               reply << (changed ? named.ids() : std::vector<std::int32_t>{})
                     << std::vector<std::int32_t>{};
             });

    menu.registerSignal("ItemsPropertiesUpdated")
        .onInterface(MENU_INTERFACE)
        .withParameters<std::vector<ItemProperties>, std::vector<RemovedProperties>>();
    menu.registerSignal("LayoutUpdated")
        .onInterface(MENU_INTERFACE)
        .withParameters<std::uint32_t, std::int32_t>();
    menu.registerSignal("ItemActivationRequested")
        .onInterface(MENU_INTERFACE)
        .withParameters<std::int32_t, std::uint32_t>();
    menu.finishRegistration();
  }

  std::vector<Pixmap> current_pixmaps() {
    // Needed for more than the flag: shown_pixmaps() may also fill _greyed_images.
    std::lock_guard lock(_status_mutex);
    return shown_pixmaps();
  }

  // Under _status_mutex. The greyed picture is made the first time it shows, as many runs never
  // pause.
  std::vector<Pixmap> shown_pixmaps() {
    if (!_shown_greyed) {
      return to_pixmaps(_images);
    }
    // Made once and then kept, which holds good because _images is const.
    if (!_greyed_images) {
      _greyed_images = greyed_images(_images);
    }
    return to_pixmaps(*_greyed_images);
  }

  void require_item(std::int32_t id) const {
    if (!_menu.has(id)) {
      throw unknown_item(id);
    }
  }

  // Unlike update_menu(), raises the revision only on a real change and sends no signal, as the
  // panel is already waiting for this answer.
  bool refresh_before_showing() {
    bool changed = _menu.refresh();
    if (changed) {
      _menu.bump_revision();
    }
    return changed;
  }

  void handle_event(std::int32_t id, const std::string& event) {
    // The order of the tests matters: other events and the root are turned away before id - 1 is
    // used as an index, and only clicks on real items reach the spacing check.
    if (event != "clicked" || id == 0 ||
        !_clicks.admits(static_cast<std::size_t>(id - 1), _clock())) {
      return;
    }
    const TrayMenuEntry& entry = _menu.entry(id);
    if (entry.action) {
      // The action runs on the loop thread, so no request is served until it returns. It is handed
      // this icon and may call update_menu() or stop() on it, as no lock is held here.
      tray_guarded(
          _localized, MENU_ITEM_FAILED, [&] { entry.action(*this); }, entry.label);
    }
  }

  const std::string _id;
  const std::string _title;
  const std::vector<TrayImage> _images;
  const std::function<Lines()> _tooltip;
  const std::function<bool()> _greyed;

  const std::function<void()> _clock_changed;
  const TrayClock _clock;
  const Translate _localized;

  // Touched only on the thread inside run().
  MenuModel _menu;
  // One slot per menu item, indexed by id - 1.
  ClickSpacing _clicks;
  FloodWatch _floods;
  ClockChangeWatch _clock_watch;
  std::string _bus_name;

  // Written on the thread inside run(), read by report_missing_host().
  std::atomic<bool> _host_seen{false};
  std::atomic<bool> _without_bus{false};

  // Written on the thread inside run(); read there and, under the lock, by update_status().
  std::mutex _session_mutex;
  Session* _session = nullptr;

  // What the panel is shown, kept by update_status().
  std::mutex _status_mutex;
  std::string _shown_tip;
  bool _shown_greyed = false;
  std::optional<std::vector<TrayImage>> _greyed_images;

  std::mutex _mutex;
  std::condition_variable _stop_wanted;
  bool _stopped = false;
  // Set only while a loop is there to be woken; stop() just tests it against null and never calls
  // through it.
  sdbus::IConnection* _live_connection = nullptr;
  const Descriptor _stop_signal;  // written once by stop() to end serve_events()
};

}  // namespace

// Building the icon does not touch the bus; that begins with run().
std::shared_ptr<TrayIcon> make_tray_icon(TrayIconSpec definition) {
  return std::make_shared<SniTrayIcon>(std::move(definition));
}

}  // namespace tessaloon::platform

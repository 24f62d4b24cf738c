#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::test {

// A session bus of this test alone: started on construction, DBUS_SESSION_BUS_ADDRESS points
// at it until it is killed on destruction.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  pid_t daemon() const { return _daemon; }

 private:
  std::filesystem::path _dir;
  pid_t _daemon = -1;
};

// One menu signal as the panel heard it.
struct MenuSignal {
  std::string member;                           // "LayoutUpdated" or "ItemsPropertiesUpdated"
  std::uint32_t revision = 0;                   // LayoutUpdated only
  std::map<std::int32_t, std::int32_t> toggle;  // ItemsPropertiesUpdated: id to toggle-state
  std::map<std::int32_t, bool> visible;         // ItemsPropertiesUpdated: id to visible
};

// Plays the tray host: owns org.kde.StatusNotifierWatcher on its own thread and records every
// item that registers and every dbusmenu signal on the bus. Waits give up after a few seconds.
class TrayPanel {
 public:
  TrayPanel();
  ~TrayPanel();

  // The bus name of the next item that registers; throws when none does.
  std::string wait_for_item();
  // The next menu signal with that member name; throws when none comes.
  MenuSignal wait_for_menu_signal(const std::string& member);
  // The member name of the next item signal ("NewToolTip", "NewIcon", ...); throws when none
  // comes.
  std::string wait_for_item_signal();

 private:
  void record_menu_signal(sdbus::Message& message);

  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::string> _items;
  std::size_t _items_taken = 0;
  std::vector<MenuSignal> _signals;
  std::size_t _signals_taken = 0;
  std::vector<std::string> _item_signals;
  std::size_t _item_signals_taken = 0;

  std::unique_ptr<sdbus::IConnection> _connection;
  std::unique_ptr<sdbus::IObject> _watcher;
  sdbus::Slot _layout_updates;
  sdbus::Slot _property_updates;
  sdbus::Slot _item_updates;
};

// One entry of a menu layout with its dbusmenu properties.
struct MenuRow {
  std::int32_t id = 0;
  std::map<std::string, sdbus::Variant> props;

  bool has(const std::string& key) const { return props.count(key) != 0; }
  std::string text(const std::string& key) const;
  std::int32_t number(const std::string& key) const;
  bool flag(const std::string& key) const;
};

struct MenuLayout {
  std::uint32_t revision = 0;
  MenuRow root;
  std::vector<MenuRow> rows;  // the root's children in order
};

// What a panel asks of one item, over a connection of its own.
class TrayClient {
 public:
  explicit TrayClient(const std::string& item_bus_name);

  sdbus::Variant item_property(const std::string& name);
  sdbus::Variant menu_property(const std::string& name);
  MenuLayout layout(std::int32_t parent = 0, std::int32_t depth = -1,
                    const std::vector<std::string>& names = {});
  void click(std::int32_t id);
  bool about_to_show(std::int32_t id);
  sdbus::IProxy& menu() { return *_menu; }
  bool name_has_owner(const std::string& name);
  // Returns once the connection that owns name has answered, so that whatever it sent before,
  // such as a reply, reaches its receiver ahead of anything this client asks afterwards.
  void ping(const std::string& name);

 private:
  std::unique_ptr<sdbus::IConnection> _connection;
  std::unique_ptr<sdbus::IProxy> _item;
  std::unique_ptr<sdbus::IProxy> _menu;
  std::unique_ptr<sdbus::IProxy> _bus;
};

}  // namespace tessaloon::test

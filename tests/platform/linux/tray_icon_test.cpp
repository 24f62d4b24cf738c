/*
 * Serves a tray icon over a private D-Bus session and checks what a desktop panel would see and do
 * with it. A test panel receives the registration and yields the item's bus name; a client then
 * reads properties and sends menu events to that name, while the icon answers from a serving
 * thread. Menu callbacks leave their traces in probes shared with the test thread, through atomics
 * or under a mutex. The probe icon's clock is an atomic the tests move by hand, so click spacing
 * does not depend on real time. Fixtures build bus, panel, icon, thread and client in that order.
 */
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tray_icon.h"
#include "support/tray_host.h"

namespace tessaloon::platform {
namespace {

using test::MenuLayout;
using test::PrivateBus;
using test::TrayClient;
using test::TrayPanel;
using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;

// What the menu's callbacks did, and on which threads they ran.
struct MenuProbe {
  std::atomic<int> plain_clicks{0};
  std::atomic<bool> toggled{false};
  std::mutex mutex;
  std::set<std::thread::id> threads;

  void note_thread() {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
  }
};

TrayMenuEntry entry(TrayMenuEntry::Kind kind, std::string label,
                    std::function<void(TrayIcon&)> action) {
  TrayMenuEntry made;
  made.kind = kind;
  made.label = std::move(label);
  made.action = std::move(action);
  return made;
}

// Ids as dbusmenu numbers them: 1 plain, 2 toggle, 3 separator, 4 broken.
std::vector<TrayMenuEntry> probe_menu(const std::shared_ptr<MenuProbe>& probe) {
  using Kind = TrayMenuEntry::Kind;
  TrayMenuEntry toggle = entry(Kind::checkable, "Toggle", [probe](TrayIcon& icon) {
    probe->note_thread();
    // A load followed by a store, not one atomic step, so no other thread may write toggled while
    // a click is being handled.
    probe->toggled = !probe->toggled;
    icon.update_menu();
  });
  // Asking for the check state records its thread as well, so a call from the test thread, even
  // while the icon is being made, would add a second id to the set.
  toggle.checked = [probe] {
    probe->note_thread();
    return probe->toggled.load();
  };
  // Position decides the id: the first entry here is item 1. The separator gets an empty action,
  // and the last entry throws on purpose to show what a failing callback does to the loop.
  return {entry(Kind::item, "Plain_item",
                [probe](TrayIcon&) {
                  probe->note_thread();
                  ++probe->plain_clicks;
                }),
          toggle, entry(Kind::separator, "", nullptr),
          entry(Kind::item, "Broken", [](TrayIcon&) -> void { throw std::runtime_error("boom"); })};
}

TrayImage filled(int size, std::uint32_t argb) {
  return {size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), argb)};
}

// The tray's time, moved on by the test alone.
using TrayTime = std::atomic<std::chrono::steady_clock::time_point>;

std::shared_ptr<TrayIcon> probe_icon(
    const std::shared_ptr<MenuProbe>& probe,
    const std::shared_ptr<TrayTime>& now = std::make_shared<TrayTime>()) {
  TrayIconSpec tray{"probe.id",
                    {filled(16, 0x80112233), filled(32, 0xFF00FF00)},
                    "Probe title",
                    probe_menu(probe)};
  // The lambda shares ownership of the time, so the icon can still read it after the caller's
  // pointer is gone.
  tray.clock = [now] { return now->load(); };
  return make_tray_icon(std::move(tray));
}

int line_count(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// run() on a thread of its own; stopped and joined however the test ends.
class ServingThread {
 public:
  // _icon is declared before _thread and so is ready when the lambda copies it. The thread holds
  // that copy, which keeps the icon alive for as long as run() lasts.
  explicit ServingThread(std::shared_ptr<TrayIcon> icon)
      : _icon(std::move(icon)), _thread([served = _icon] { served->run(); }) {}
  ~ServingThread() { stop_and_join(); }

  // May be called more than once: the destructor calls it again after a test has done so, and
  // joinable() is false by then. Stopping comes first, since join() would otherwise wait on a
  // run() nobody has ended.
  void stop_and_join() {
    _icon->stop();
    if (_thread.joinable()) {
      _thread.join();
    }
  }
  // Valid only until the join; afterwards get_id() gives the id that stands for no thread.
  std::thread::id id() const { return _thread.get_id(); }

 private:
  std::shared_ptr<TrayIcon> _icon;
  std::thread _thread;
};

// An icon served under a private bus, registered with a test panel.
class ServedTray : public ::testing::Test {
 protected:
  // Declaration order matters. The bus must exist before anything connects to it, and
  // wait_for_item() needs the loop already serving. Destruction goes backwards, so the loop is
  // joined while the panel and the bus still exist.
  PrivateBus bus;
  TrayPanel panel;
  std::shared_ptr<MenuProbe> probe = std::make_shared<MenuProbe>();
  std::shared_ptr<TrayTime> now = std::make_shared<TrayTime>();
  std::shared_ptr<TrayIcon> icon = probe_icon(probe, now);
  ServingThread loop{icon};
  std::string item_name = panel.wait_for_item();
  TrayClient client{item_name};
};

TEST_F(ServedTray, ItemDescribesItselfAndItsMenu) {
  // rfind with position 0 matches only at the start, which makes this a prefix test. The dash
  // after the process id keeps 12 from matching 123.
  EXPECT_EQ(item_name.rfind("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-", 0), 0u);
  EXPECT_EQ(client.item_property("Id").get<std::string>(), "probe.id");
  EXPECT_EQ(client.item_property("Title").get<std::string>(), "Probe title");
  EXPECT_EQ(client.item_property("Category").get<std::string>(), "ApplicationStatus");
  EXPECT_EQ(client.item_property("Status").get<std::string>(), "Active");
  EXPECT_EQ(client.item_property("IconName").get<std::string>(), "");
  EXPECT_TRUE(client.item_property("ItemIsMenu").get<bool>());
  EXPECT_EQ(client.item_property("Menu").get<sdbus::ObjectPath>(), "/MenuBar");
  // Field 2 of the tooltip structure is its title and field 3 its text.
  EXPECT_EQ(client.item_property("ToolTip").get<ToolTip>().get<2>(), "Probe title");

  auto pixmaps = client.item_property("IconPixmap").get<std::vector<Pixmap>>();
  ASSERT_EQ(pixmaps.size(), 2u);
  for (std::size_t i = 0; i < pixmaps.size(); ++i) {
    const int size = i == 0 ? 16 : 32;
    EXPECT_EQ(pixmaps[i].get<0>(), size);
    EXPECT_EQ(pixmaps[i].get<1>(), size);
    // Four bytes a pixel: 1024 for the 16-pixel picture and 4096 for the 32-pixel one.
    EXPECT_EQ(pixmaps[i].get<2>().size(), static_cast<std::size_t>(size * size * 4));
  }
  // 0x80112233 goes out as A, R, G, B.
  EXPECT_EQ(std::vector<std::uint8_t>(pixmaps[0].get<2>().begin(), pixmaps[0].get<2>().begin() + 4),
            (std::vector<std::uint8_t>{0x80, 0x11, 0x22, 0x33}));

  EXPECT_EQ(client.menu_property("Version").get<std::uint32_t>(), 3u);
  EXPECT_EQ(client.menu_property("TextDirection").get<std::string>(), "ltr");
  EXPECT_EQ(client.menu_property("Status").get<std::string>(), "normal");
}

TEST_F(ServedTray, LayoutListsTheEntriesInOrder) {
  MenuLayout menu = client.layout();
  // Asserted, not just expected, because the rows are indexed without a check below.
  ASSERT_EQ(menu.rows.size(), 4u);
  for (std::size_t i = 0; i < menu.rows.size(); ++i) {
    EXPECT_EQ(menu.rows[i].id, static_cast<std::int32_t>(i + 1));
    EXPECT_TRUE(menu.rows[i].flag("enabled"));
    EXPECT_TRUE(menu.rows[i].flag("visible"));
  }
  // The names are references into menu.rows, so menu must stay alive and its rows unchanged while
  // they are used.
  const auto& [plain, toggle, separator, broken] =
      std::tie(menu.rows[0], menu.rows[1], menu.rows[2], menu.rows[3]);
  EXPECT_EQ(plain.text("label"), "Plain__item");  // a lone underscore would be a mnemonic
  EXPECT_FALSE(plain.has("type"));
  EXPECT_FALSE(plain.has("toggle-type"));
  EXPECT_EQ(toggle.text("label"), "Toggle");
  EXPECT_EQ(toggle.text("toggle-type"), "checkmark");
  EXPECT_EQ(toggle.number("toggle-state"), 0);
  EXPECT_EQ(separator.text("type"), "separator");
  EXPECT_FALSE(separator.has("label"));
  EXPECT_EQ(broken.text("label"), "Broken");

  // Depth 0 asks for the root without its children, while -1 asks for the whole tree.
  EXPECT_TRUE(client.layout(0, 0).rows.empty());
  MenuLayout labels_only = client.layout(0, -1, {"label"});
  // Filtering by "label" leaves the toggle with one property and the separator with none, since it
  // has no label. Asking for item 2 makes that item the root of the reply.
  EXPECT_EQ(labels_only.rows[1].props.size(), 1u);
  EXPECT_TRUE(labels_only.rows[2].props.empty());
  EXPECT_EQ(client.layout(2, -1).root.text("label"), "Toggle");

  sdbus::Variant toggle_type;
  client.menu()
      .callMethod("GetProperty")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(std::int32_t{2}, std::string("toggle-type"))
      .storeResultsTo(toggle_type);
  EXPECT_EQ(toggle_type.get<std::string>(), "checkmark");
  // A call naming a single unknown id fails with a D-Bus error, unlike the group calls, which
  // leave such ids out.
  EXPECT_THROW(client.layout(99), sdbus::Error);
  EXPECT_THROW(client.click(99), sdbus::Error);
}

TEST_F(ServedTray, ClicksRunActionsOnTheLoopThreadOnly) {
  client.click(1);
  client.click(3);  // the separator does nothing
  client.menu()
      .callMethod("Event")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(std::int32_t{1}, std::string("hovered"), sdbus::Variant(std::int32_t{0}),
                     std::uint32_t{0});
  EXPECT_EQ(probe->plain_clicks, 1);
  client.click(2);
  EXPECT_TRUE(probe->toggled);

  // The set is filled from the serving thread, so even reading it takes the lock.
  std::lock_guard lock(probe->mutex);
  ASSERT_EQ(probe->threads.size(), 1u);
  EXPECT_EQ(*probe->threads.begin(), loop.id());
}

TEST_F(ServedTray, UpdateMenuAnnouncesTheNewCheckState) {
  const std::uint32_t before = client.layout().revision;
  client.click(2);

  // The click runs the toggle's action, which calls update_menu(), and that sends both signals.
  // The map goes from item id to check state: item 2 is now 1.
  const std::uint32_t announced = panel.wait_for_menu_signal("LayoutUpdated").revision;
  EXPECT_GT(announced, before);
  EXPECT_EQ(panel.wait_for_menu_signal("ItemsPropertiesUpdated").toggle,
            (std::map<std::int32_t, std::int32_t>{{2, 1}}));
  MenuLayout after = client.layout();
  // The announced revision must be the one the next layout carries, or a panel could not tell
  // whether its copy is current.
  EXPECT_EQ(after.revision, announced);
  EXPECT_EQ(after.rows[1].number("toggle-state"), 1);
}

TEST_F(ServedTray, AboutToShowRereadsCheckStates) {
  EXPECT_FALSE(client.about_to_show(0));
  const std::uint32_t before = client.layout().revision;
  // Set behind the icon's back, with no update_menu(), so only about_to_show() can notice it. It
  // answers true once and false the next time, because the new state has been taken in.
  probe->toggled = true;
  EXPECT_TRUE(client.about_to_show(0));
  MenuLayout after = client.layout();
  EXPECT_GT(after.revision, before);
  EXPECT_EQ(after.rows[1].number("toggle-state"), 1);
  EXPECT_FALSE(client.about_to_show(0));
  EXPECT_THROW(client.about_to_show(99), sdbus::Error);
}

TEST_F(ServedTray, FailingActionIsReportedAndTheLoopGoesOn) {
  ::testing::internal::CaptureStderr();
  // The exception stays on the icon's side: the caller gets a normal reply, and the text of what()
  // goes to stderr beside the item's label.
  EXPECT_NO_THROW(client.click(4));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Значок в области уведомлений: сбой пункта меню «Broken»: boom\n");

  // A second click that gets through shows that the loop outlived the exception.
  client.click(1);
  EXPECT_EQ(probe->plain_clicks, 1);
}

TEST_F(ServedTray, EventGroupRunsKnownItemsOncePerSpacingAndSkipsUnknownOnes) {
  using Event = sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>;
  const sdbus::Variant none{std::int32_t{0}};
  const auto send = [&](const std::vector<Event>& events) {
    std::vector<std::int32_t> unknown;
    client.menu()
        .callMethod("EventGroup")
        .onInterface("com.canonical.dbusmenu")
        .withArguments(events)
        .storeResultsTo(unknown);
    EXPECT_EQ(unknown, std::vector<std::int32_t>{}) << "no list grows with a request's unknown ids";
  };
  // Ten thousand events in one call, all at the same tray time: 9,998 for item 1, one for the
  // unknown 42 and one for item 2. Item 1 runs once and item 2 is not held back by it.
  std::vector<Event> flood(10'000, Event{1, "clicked", none, 0u});
  flood[1] = Event{42, "clicked", none, 0u};
  flood[2] = Event{2, "clicked", none, 0u};
  send(flood);
  EXPECT_EQ(probe->plain_clicks, 1);
  EXPECT_TRUE(probe->toggled) << "each item is spaced on its own";
  *now = now->load() + CLICK_SPACING - std::chrono::milliseconds(1);
  // One millisecond short of the spacing the click is still dropped. With the next millisecond the
  // gap equals CLICK_SPACING exactly, and that is enough.
  send({{1, "clicked", none, 0u}});
  EXPECT_EQ(probe->plain_clicks, 1);
  *now = now->load() + std::chrono::milliseconds(1);
  send(flood);
  EXPECT_EQ(probe->plain_clicks, 2);
}

// A request of any size gets a reply no longer than the menu: each of its items once, in the order
// first named, and only the properties an item has.
TEST_F(ServedTray, HugeGroupRequestsGetRepliesTheMenusSize) {
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < 1'000'000; ++i) {
    // Even positions give unknown ids from 1,000 up. Odd ones cycle through the known items: i =
    // 1, 3, 5 give 2, 3, 4, and i = 7 gives 2 again. Item 1 is never asked for.
    ids.push_back(i % 2 == 0 ? 1'000 + i : (i / 2) % 3 + 2);
  }
  // 99,999 repeats of one name and a last one that no item has.
  std::vector<std::string> names(100'000, "label");
  names.back() = "no-such-property";
  using Group = std::vector<sdbus::Struct<std::int32_t, std::map<std::string, sdbus::Variant>>>;
  Group found;
  client.menu()
      .callMethod("GetGroupProperties")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(ids, names)
      .storeResultsTo(found);
  std::vector<std::int32_t> found_ids;
  for (const auto& item : found) {
    found_ids.push_back(item.get<0>());
    // Item 3 is the separator, which has no label, so it comes back with an empty property map
    // instead of being left out.
    EXPECT_EQ(item.get<1>().size(), item.get<0>() == 3 ? 0u : 1u) << "item " << item.get<0>();
  }
  EXPECT_EQ(found_ids, (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(found.front().get<1>().at("label").get<std::string>(), "Toggle");

  std::vector<std::int32_t> updates, unknown;
  probe->toggled = true;
  client.menu()
      .callMethod("AboutToShowGroup")
      .onInterface("com.canonical.dbusmenu")
      .withArguments(ids)
      .storeResultsTo(updates, unknown);
  // Each known item asked about is listed, not only the toggle whose state changed.
  EXPECT_EQ(updates, (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(unknown, std::vector<std::int32_t>{});
}

TEST_F(ServedTray, LayoutWithUnknownOrRepeatedNamesShowsOnlyWhatItemsHave) {
  MenuLayout none = client.layout(0, -1, {"no-such-property"});
  ASSERT_EQ(none.rows.size(), 4u);
  EXPECT_TRUE(none.rows[0].props.empty());
  MenuLayout labels = client.layout(0, -1, std::vector<std::string>(10'000, "label"));
  EXPECT_EQ(labels.rows[0].props.size(), 1u);
  EXPECT_EQ(labels.rows[0].text("label"), "Plain__item");
}

TEST_F(ServedTray, StopFromAnotherThreadEndsRunAndTheNameLeavesTheBus) {
  ASSERT_TRUE(client.name_has_owner(item_name));
  loop.stop_and_join();
  // The fixture still holds the icon here, so the name has to go when run() ends, not when the
  // icon is destroyed.
  EXPECT_FALSE(client.name_has_owner(item_name));
  EXPECT_NO_THROW(icon->stop());
}

TEST(TrayIconWatcher, RegistersWithAWatcherThatComesLaterOrComesBack) {
  PrivateBus bus;
  auto probe = std::make_shared<MenuProbe>();
  // No panel exists yet, so the icon starts serving with nobody to register with.
  auto icon = probe_icon(probe);
  ::testing::internal::CaptureStderr();
  ServingThread loop(icon);

  auto first_panel = std::make_unique<TrayPanel>();
  const std::string item_name = first_panel->wait_for_item();
  // The first panel must be gone before the second is made, so that the second stands for a
  // restart. The icon has to register again by itself, under the same name.
  first_panel.reset();
  TrayPanel restarted_panel;
  EXPECT_EQ(restarted_panel.wait_for_item(), item_name);

  // Joined before the captured text is read, so the loop can no longer write to stderr. At most
  // one line is allowed, however often the panel came and went.
  loop.stop_and_join();
  EXPECT_LE(line_count(::testing::internal::GetCapturedStderr()), 1);
}

TEST(TrayIconWithoutBus, RunsQuietlyUntilStoppedInEitherOrder) {
  // Must be set before the icon is made. Nothing listens at this path, so connecting fails.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessaloon/bus", 1);
  ::testing::internal::CaptureStderr();
  auto icon = probe_icon(std::make_shared<MenuProbe>());
  // The stop follows at once and may arrive before run() has begun or after; both must end in a
  // return.
  ServingThread(icon).stop_and_join();
  EXPECT_LE(line_count(::testing::internal::GetCapturedStderr()), 1);
  EXPECT_NO_THROW(icon->stop());

  auto stopped_first = probe_icon(std::make_shared<MenuProbe>());
  stopped_first->stop();
  // Here the order is certain: stop() has returned before run() is called, so run() must remember
  // it and come back without waiting.
  auto ran = std::async(std::launch::async, [stopped_first] { stopped_first->run(); });
  EXPECT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// What the status callbacks give, changed by the test from its own thread.
struct StatusProbe {
  std::mutex mutex;
  std::vector<std::string> lines{"first line", "second line"};
  bool greyed = false;
  bool resume_shown = false;

  // The callbacks lock the same mutex, which is not recursive, so apply must not call anything
  // that asks for the status on this thread. The tests call update_status() only after change()
  // has returned.
  template <class Change>
  void change(Change&& apply) {
    std::lock_guard lock(mutex);
    apply();
  }
};

class StatusTray : public ::testing::Test {
 protected:
  PrivateBus bus;
  TrayPanel panel;
  std::shared_ptr<StatusProbe> status = std::make_shared<StatusProbe>();
  // make_icon() copies status into its callbacks, so status has to be declared above this member.
  std::shared_ptr<TrayIcon> icon = make_icon();
  ServingThread loop{icon};
  std::string item_name = panel.wait_for_item();
  TrayClient client{item_name};

  std::shared_ptr<TrayIcon> make_icon() {
    TrayMenuEntry resume = entry(TrayMenuEntry::Kind::item, "Resume", [](TrayIcon&) {});
    // Captures a copy of the shared pointer, not the fixture itself, so the callback touches
    // nothing but the probe.
    resume.visible = [status = status] {
      std::lock_guard lock(status->mutex);
      return status->resume_shown;
    };
    TrayIconSpec definition{"status.id",
                            {filled(2, 0x80112233), filled(4, 0xFF00FF00)},
                            "Title",
                            {entry(TrayMenuEntry::Kind::item, "Always", [](TrayIcon&) {}), resume}};
    definition.tooltip = [status = status] {
      std::lock_guard lock(status->mutex);
      return status->lines;
    };
    definition.greyed = [status = status] {
      std::lock_guard lock(status->mutex);
      return status->greyed;
    };
    return make_tray_icon(std::move(definition));
  }

  std::string description() { return client.item_property("ToolTip").get<ToolTip>().get<3>(); }
  std::vector<std::uint8_t> first_pixel(const std::string& property) {
    std::vector<std::uint8_t> bytes =
        client.item_property(property).get<std::vector<Pixmap>>().at(0).get<2>();
    return {bytes.begin(), bytes.begin() + 4};
  }
};

TEST_F(StatusTray, TooltipAndPictureFollowWhatAnyThreadPushes) {
  EXPECT_EQ(client.item_property("ToolTip").get<ToolTip>().get<2>(), "Title");
  EXPECT_EQ(description(), "first line\nsecond line");

  status->change([&] { status->lines = {"На паузе"}; });
  icon->update_status();
  // Waiting for the signal before reading the property makes sure the loop has taken the new lines
  // in.
  EXPECT_EQ(panel.wait_for_item_signal(), "NewToolTip");
  EXPECT_EQ(description(), "На паузе");

  icon->update_status();  // nothing changed: nothing is announced
  status->change([&] { status->greyed = true; });
  icon->update_status();
  // Doubles as the check on the idle update above: had that one announced anything, its signal
  // would be the next in line here.
  EXPECT_EQ(panel.wait_for_item_signal(), "NewIcon");
  // 0x80112233 in grey of the same brightness, its alpha kept.
  const std::vector<std::uint8_t> grey{0x80, 0x1F, 0x1F, 0x1F};
  // Grey 0x1F is 31, while the plain mean of 17, 34 and 51 would be 34, so the channels are
  // weighted by how bright they look.
  EXPECT_EQ(first_pixel("IconPixmap"), grey);
  EXPECT_TRUE(client.item_property("ToolTip").get<ToolTip>().get<1>().empty())
      << "a tooltip carries no picture";

  status->change([&] {
    status->greyed = false;
    status->lines = {"back"};
  });
  icon->update_status();
  // Two changes pushed by one update give two signals, the tooltip's first.
  EXPECT_EQ(panel.wait_for_item_signal(), "NewToolTip");
  EXPECT_EQ(panel.wait_for_item_signal(), "NewIcon");
  EXPECT_EQ(first_pixel("IconPixmap"), (std::vector<std::uint8_t>{0x80, 0x11, 0x22, 0x33}));
}

TEST_F(StatusTray, EntriesThatCanHideFollowTheirCallback) {
  MenuLayout hidden = client.layout();
  // A hidden entry keeps its row and only its "visible" flag changes, so the ids of the others do
  // not shift.
  ASSERT_EQ(hidden.rows.size(), 2u);
  EXPECT_TRUE(hidden.rows[0].flag("visible"));
  EXPECT_FALSE(hidden.rows[1].flag("visible"));

  status->change([&] { status->resume_shown = true; });
  EXPECT_TRUE(client.about_to_show(0));
  EXPECT_TRUE(client.layout().rows[1].flag("visible"));
}

}  // namespace
}  // namespace tessaloon::platform

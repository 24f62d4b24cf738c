/*
 * Runs the desktop notifier against fake notification servers on a private session bus. A test
 * posts notices, which the notifier queues and sends from its own thread; the server records the
 * calls, and its signals come back as answers to reminders. Notices that no server shows return
 * through their unshown callback, and troubles are told as lines of text. Since all of this
 * happens on another thread, the tests wait on the server or on the lists of heard lines before
 * they check anything, and some of these waits also fix the order of events.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "delivery/delivery.h"
#include "platform/desktop_notifier.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "support/eventually.h"
#include "support/notification_server.h"
#include "support/tray_host.h"

namespace tessaloon::platform {
namespace {

using test::HeardLines;
using test::NotificationServer;
using test::NotifyCall;
using test::PrivateBus;
using Mode = NotificationServer::Mode;

using ImageData = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, bool, std::int32_t,
                                std::int32_t, std::vector<std::uint8_t>>;

// The icon is 2 by 1 pixels, each written as 0xAARRGGBB with different channel values, so that a
// mixed-up channel order shows in the bytes sent.
const DesktopIdentity IDENTITY{"Tessaloon",
                               "/opt/Тесса/assets/icon.ico",
                               "org.tessaloon.Tessaloon",
                               {2, 1, {0x80112233, 0xFF008000}}};

class DesktopNotifierTest : public ::testing::Test {
 protected:
  std::shared_ptr<DesktopNotifier> make_notifier(
      std::chrono::milliseconds reply_timeout = DESKTOP_REPLY_TIMEOUT) {
    // The callback holds its own shared pointer to the list, so a line told late from the
    // notifier's thread still has a place to go.
    return make_desktop_notifier(
        IDENTITY, [lines = lines](const std::string& line) { lines->add(line); }, as_written,
        reply_timeout);
  }

  // A notice whose title goes to given_back when no server shows it.
  DesktopNotice returning(const std::string& title) const {
    DesktopNotice made{title, "сообщение"};
    made.unshown = [given_back = given_back, title] { given_back->add(title); };
    return made;
  }

  // Declared first, so the private bus is there before a test makes its server or notifier and
  // goes away after the other members.
  PrivateBus bus;
  std::shared_ptr<HeardLines> lines = std::make_shared<HeardLines>();
  std::shared_ptr<HeardLines> given_back = std::make_shared<HeardLines>();
};

TEST_F(DesktopNotifierTest, NotifyCarriesTheIdentityAndEscapesTheBodyOnlyForMarkupServers) {
  const struct {
    std::vector<std::string> capabilities;
    std::string body;
  } cases[] = {
      {{"body", "actions"}, "Держи <спину> & плечи"},
      {{"body", "body-markup"}, "Держи &lt;спину&gt; &amp; плечи"},
  };
  for (const auto& c : cases) {
    // Server and notifier are made anew for each case and end with it, the notifier first, so the
    // next server finds the name free and its capabilities are read afresh.
    NotificationServer server(c.capabilities);
    const auto notifier = make_notifier();
    ASSERT_TRUE(notifier->post({"Проверь осанку", "Держи <спину> & плечи"}));
    const NotifyCall call = server.wait_for_call();
    EXPECT_EQ(call.app_name, "Tessaloon");
    // Zero asks for a new notification instead of replacing one that is already shown.
    EXPECT_EQ(call.replaces_id, 0u);
    EXPECT_EQ(call.app_icon, "/opt/Тесса/assets/icon.ico");
    EXPECT_EQ(call.summary, "Проверь осанку");
    EXPECT_EQ(call.body, c.body);
    EXPECT_TRUE(call.actions.empty());
    ASSERT_EQ(call.hints.count("desktop-entry"), 1u);
    EXPECT_EQ(call.hints.at("desktop-entry").get<std::string>(), "org.tessaloon.Tessaloon");
    ASSERT_EQ(call.hints.count("image-data"), 1u);
    // Width 2, height 1, 8 bytes per row, alpha present, 8 bits per sample and 4 channels. The
    // bytes go out as red, green, blue, alpha: 0x80112233 becomes 11 22 33 80.
    EXPECT_EQ(call.hints.at("image-data").get<ImageData>(),
              ImageData(2, 1, 8, true, 8, 4, {0x11, 0x22, 0x33, 0x80, 0x00, 0x80, 0x00, 0xFF}));
    EXPECT_EQ(call.hints.size(), 2u);
    // In the notification protocol -1 leaves the display time to the server.
    EXPECT_EQ(call.expire_timeout, -1);
  }
  EXPECT_TRUE(lines->so_far().empty());
}

TEST_F(DesktopNotifierTest, WithoutServerSaysSoOnceAndUsesOneThatAppearsLater) {
  const auto notifier = make_notifier();
  // post() returns true because the notice was queued; that nobody can show it is found out later,
  // on the notifier's thread.
  ASSERT_TRUE(notifier->post(returning("Первое")));
  const std::vector<std::string> heard = lines->wait_for(1);
  EXPECT_NE(heard[0].find("служба уведомлений рабочего стола не отвечает"), std::string::npos)
      << heard[0];
  ASSERT_TRUE(notifier->post(returning("Второе")));
  // Both gone back before the server comes: none is still being tried when the third is queued.
  EXPECT_EQ(given_back->wait_for(2), (std::vector<std::string>{"Первое", "Второе"}));

  NotificationServer server({"body"});
  ASSERT_TRUE(notifier->post(returning("Третье")));
  EXPECT_EQ(server.wait_for_call().summary, "Третье");
  EXPECT_EQ(lines->so_far().size(), 1u) << "said once";
  EXPECT_EQ(given_back->so_far().size(), 2u);
}

TEST_F(DesktopNotifierTest, WithoutSessionBusSaysSo) {
  // Replaces the bus address before the notifier is made, so that its connection fails outright,
  // unlike a bus on which merely no server runs.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessaloon-bus", 1);
  const auto notifier = make_notifier();
  ASSERT_TRUE(notifier->post({"Пора размяться!", "сообщение"}));
  EXPECT_NE(lines->wait_for(1)[0].find("служба уведомлений рабочего стола не отвечает"),
            std::string::npos);
}

TEST_F(DesktopNotifierTest, SilentServerIsGivenUpAndTheQueueStaysBounded) {
  auto silent = std::make_unique<NotificationServer>(std::vector<std::string>{}, Mode::silent);
  // The reply timeout is cut to a second so that giving up on the silent server does not hold the
  // test for long.
  const auto notifier = make_notifier(std::chrono::seconds(1));
  // The thread waits on the first call for a second; posting meanwhile never waits.
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < DESKTOP_QUEUE_CAPACITY + 2; ++i) {
    accepted += notifier->post({"Пора размяться!", std::to_string(i)}) ? 1 : 0;
  }
  // The exact number depends on whether the thread has already taken the first notice off the
  // queue: if it has, one more fits than the capacity. At least one of the posts has to be refused
  // either way.
  EXPECT_GE(accepted, DESKTOP_QUEUE_CAPACITY);
  EXPECT_LT(accepted, DESKTOP_QUEUE_CAPACITY + 2);
  const std::string line = lines->wait_for(1)[0];
  EXPECT_NE(line.find("служба уведомлений рабочего стола не отвечает"), std::string::npos) << line;

  // The silent server must give up the name before the next one can own it.
  silent.reset();
  NotificationServer server({"body"});
  ASSERT_TRUE(notifier->post({"Дай отдых глазам", "после сервера, что молчал"}));
  // What was queued while the silent one was asked went back unshown; what comes later is shown.
  NotifyCall call;
  // Notices still queued when the new server came up may be shown first, so calls are read until
  // the one posted last turns up.
  do {
    call = server.wait_for_call();
  } while (call.summary != "Дай отдых глазам");
  EXPECT_EQ(call.body, "после сервера, что молчал");
  const std::vector<std::string> heard = lines->so_far();
  EXPECT_EQ(
      std::count_if(heard.begin(), heard.end(),
                    [](const std::string& heard_line) {
                      return heard_line.find("служба уведомлений рабочего стола не отвечает") !=
                             heard_line.npos;
                    }),
      1)
      << "said once, however many went unheard";
}

TEST_F(DesktopNotifierTest, RemindersGoOnWhileTheServerIsSilent) {
  NotificationServer silent({}, Mode::silent);
  const auto notifier = make_notifier(std::chrono::seconds(1));
  const auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "/nonexistent/config.json");
  // Time is a plain variable moved by the loop, so an hour of reminders takes no real hour. The
  // scheduler is ticked on this thread alone, so it needs no lock here.
  double now = 0;
  std::ostringstream out;
  // The console display writes to the same stream that is examined below, and the desktop display
  // is added next to it. A delivery held up by the desktop would hold up the ticks too.
  Delivery delivery(console_display(out), out);
  delivery.add(desktop_display(notifier));
  Scheduler scheduler(
      plan_source(cfg), [&now] { return now; },
      [&](const Reminder& reminder) { delivery.deliver(reminder); });
  for (int minute = 1; minute <= 60; ++minute) {
    now = minute * 60.0;
    scheduler.tick();
  }
  // Every reminder of the hour was delivered at its tick, none waiting on the server.
  const std::string console = out.str();
  // One line per reminder, added up by category. The 3 belong to the eyes, whose interval of 20
  // minutes falls due at 20, 40 and 60.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 2 + 3 + 1 + 1) << console;
  EXPECT_NE(lines->wait_for(1)[0].find("служба уведомлений рабочего стола не отвечает"),
            std::string::npos);
}

// A server started on demand may take seconds for each answer: the reply timeout outlasts them.
TEST_F(DesktopNotifierTest, EveryReminderReachesAServerThatAnswersLateWithinTheReplyTimeout) {
  // Each answer takes 400 ms, well within the 2 seconds the notifier waits below. The first notice
  // needs two answers, one for the capabilities and one for the notification itself.
  NotificationServer server({"body", "body-markup"}, Mode::answering,
                            std::chrono::milliseconds(400));
  const auto notifier = make_notifier(std::chrono::seconds(2));
  const std::vector<std::string> titles = {"Пора размяться!", "Дай отдых глазам", "Выпей воды"};
  for (const std::string& title : titles)
    ASSERT_TRUE(notifier->post({title, "<b>"}));
  for (const std::string& title : titles) {
    const NotifyCall call = server.wait_for_call();
    EXPECT_EQ(call.summary, title);
    EXPECT_EQ(call.body, "&lt;b&gt;") << "the late capabilities were heard";
  }
  EXPECT_EQ(server.capability_asks(), 1u) << "asked once per server, not per notification";
  EXPECT_TRUE(lines->so_far().empty());
}

TEST_F(DesktopNotifierTest, ANewOwnerOfTheNameIsAskedAgain) {
  const auto notifier = make_notifier();
  {
    // The inner scope ends this server and frees the name while the notifier lives on, so its
    // remembered capabilities belong to an owner that is gone.
    NotificationServer plain({"body"});
    ASSERT_TRUE(notifier->post({"Первый", "<b>"}));
    EXPECT_EQ(plain.wait_for_call().body, "<b>");
    ASSERT_TRUE(notifier->post({"Второй", "<b>"}));
    EXPECT_EQ(plain.wait_for_call().body, "<b>");
    EXPECT_EQ(plain.capability_asks(), 1u);
  }
  NotificationServer markup({"body", "body-markup"});
  ASSERT_TRUE(notifier->post({"Третий", "<b>"}));
  // The escaped body proves that the capabilities were asked for again: with those of the first
  // server it would still be a bare <b>.
  EXPECT_EQ(markup.wait_for_call().body, "&lt;b&gt;");
  EXPECT_EQ(markup.capability_asks(), 1u);
  EXPECT_TRUE(lines->so_far().empty());
}

TEST_F(DesktopNotifierTest, OnlyWhatOverflowsTheQueueIsDroppedAndTheCountIsToldOnce) {
  // Slow enough that every later post is made while the first call waits for its answer.
  NotificationServer server({"body"}, Mode::answering, std::chrono::milliseconds(300));
  const auto notifier = make_notifier();
  ASSERT_TRUE(notifier->post({"Пора размяться!", "0"}));
  // Once the server has the call, the first notice has left the queue and the thread is waiting.
  // From here on the number accepted is exact, not a range as with the silent server.
  ASSERT_EQ(server.wait_for_call().body, "0");
  // Sixteen wait behind the one the server holds; the rest are dropped.
  const std::size_t posted = 21;
  std::size_t accepted = 0;
  for (std::size_t i = 1; i <= posted; ++i)
    accepted += notifier->post({"Пора размяться!", std::to_string(i)}) ? 1 : 0;
  // 21 posted less 16 accepted leaves the 5 named in the line below.
  EXPECT_EQ(accepted, 16U);
  EXPECT_EQ(lines->wait_for(1)[0],
            "Tessaloon: не показано уведомлений, пока очередь была полна: 5");
  // The first accepted are the ones shown, in order.
  for (std::size_t i = 1; i <= 3; ++i)
    EXPECT_EQ(server.wait_for_call().body, std::to_string(i));
}

// The protocol sends actions as one flat list of key and label in turn. "default" is the click on
// the notification itself, so its label stays empty.
const std::vector<std::string> REMINDER_ACTION_LIST = {"default", "",       "done",
                                                       "Сделано", "snooze", "Через 10 минут"};

// The answers a notifier's sink heard, from its thread.
class HeardAnswers {
 public:
  // The sink refers to this object, so a HeardAnswers has to outlive the calls made to it.
  AnswerSink sink() {
    return [this](const ReminderAnswer& answer) {
      std::lock_guard lock(_mutex);
      _answers.push_back(answer);
      _changed.notify_all();
    };
  }
  std::vector<ReminderAnswer> wait_for(std::size_t count) {
    std::unique_lock lock(_mutex);
    // Gives up after 10 seconds and returns what has come so far, so a missing answer fails the
    // comparison instead of hanging the test.
    _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _answers.size() >= count; });
    return _answers;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<ReminderAnswer> _answers;
};

TEST_F(DesktopNotifierTest, ActionsGoOnlyWithAReminderToAServerThatListsThem) {
  const struct {
    std::vector<std::string> capabilities;
    // The number of the reminder being asked about; without one the notice is only information and
    // gets no buttons.
    std::optional<std::uint64_t> answers;
    std::vector<std::string> actions;
  } cases[] = {
      {{"body", "actions"}, 7, REMINDER_ACTION_LIST},
      {{"body", "actions"}, std::nullopt, {}},
      {{"body"}, 7, {}},
  };
  for (const auto& c : cases) {
    NotificationServer server(c.capabilities);
    const auto notifier = make_notifier();
    ASSERT_TRUE(notifier->post({"Дай отдых глазам", "Смотри вдаль", c.answers}));
    EXPECT_EQ(server.wait_for_call().actions, c.actions);
  }
}

TEST_F(DesktopNotifierTest, TheServersSignalsReachTheReminderByNotificationId) {
  NotificationServer server({"body", "actions"});
  const auto notifier = make_notifier();
  HeardAnswers heard;
  notifier->set_answer_sink(heard.sink());
  // The server numbers its notifications from 1, so reminder 101 becomes notification 1 and 106
  // becomes 6. The notice posted after the loop is number 7.
  for (std::uint64_t reminder = 101; reminder <= 106; ++reminder) {
    ASSERT_TRUE(notifier->post({"Пора размяться!", "шаги", reminder}));
    server.wait_for_call();
  }
  ASSERT_TRUE(notifier->post({"Проверка", "без ответа"}));
  server.wait_for_call();
  // Answered out of order, so that matching by order of posting instead of by id would be noticed.
  server.invoke_action(2, "snooze");
  server.invoke_action(1, "default");
  server.close(1, 2);  // the close after an action is no answer of its own
  // The second number is the protocol's reason for closing: 1 for run out, 2 for dismissed by the
  // user, 3 for closed on a program's request.
  server.close(3, 1);
  server.close(4, 2);
  server.close(5, 3);  // closed by us
  // The close has already ended notification 5, so an action that follows finds no reminder
  // waiting.
  server.invoke_action(5, "done");
  server.invoke_action(7, "done");   // the notice without actions
  server.invoke_action(99, "done");  // another program's
  // A key that is not among the offered ones gives no answer and does not use up the reminder, as
  // the "done" after it still counts.
  server.invoke_action(6, "unknown");
  server.invoke_action(6, "done");
  const std::vector<ReminderAnswer> expected = {{102, ReminderOutcome::snoozed},
                                                {101, ReminderOutcome::done},
                                                {103, ReminderOutcome::expired},
                                                {104, ReminderOutcome::closed},
                                                {106, ReminderOutcome::done}};
  EXPECT_EQ(heard.wait_for(expected.size()), expected);
  EXPECT_TRUE(lines->so_far().empty());
}

// Sends the server's signals from a connection of its own, to everyone and to one name alone.
class ImpostorServer {
 public:
  void send(const std::string& destination) {
    // An empty name sends to everyone who listens; the other goes straight to the notifier, which
    // a check made only through the bus's match rules might let by.
    for (const std::string& to : {std::string(), destination}) {
      // The id is the right one, that of the only notification shown, so nothing but the sender
      // tells these signals from real ones.
      emit(to, "ActionInvoked", [](sdbus::Signal& signal) { signal << 1u << std::string("done"); });
      emit(to, "NotificationClosed", [](sdbus::Signal& signal) { signal << 1u << 2u; });
    }
    // A call the bus answers only once it has passed on all sent before.
    const auto bus =
        sdbus::createProxy(*_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::string id;
    bus->callMethod("GetId").onInterface("org.freedesktop.DBus").storeResultsTo(id);
  }

 private:
  template <typename Fill>
  void emit(const std::string& destination, const char* member, Fill fill) {
    sdbus::Signal signal = _object->createSignal(SERVICE, member);
    if (!destination.empty()) {
      signal.setDestination(destination);
    }
    fill(signal);
    _object->emitSignal(signal);
  }

  static constexpr const char* SERVICE = "org.freedesktop.Notifications";
  std::unique_ptr<sdbus::IConnection> _connection = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> _object =
      sdbus::createObject(*_connection, "/org/freedesktop/Notifications");
};

TEST_F(DesktopNotifierTest, OnlyTheServerThatShowedTheNotificationAnswersIt) {
  NotificationServer server({"body", "actions"});
  const auto notifier = make_notifier();
  HeardAnswers heard;
  notifier->set_answer_sink(heard.sink());
  ASSERT_TRUE(notifier->post({"Пора размяться!", "шаги", 7}));
  // The sender is the notifier's own name on the bus, needed to address it directly.
  const std::string notifier_name = server.wait_for_call().sender;
  ImpostorServer().send(notifier_name);
  // Sent after the impostor's signals have been passed on, so if one of those were accepted, its
  // "done" would come first and the comparison would fail.
  server.invoke_action(1, "snooze");
  const std::vector<ReminderAnswer> expected = {{7, ReminderOutcome::snoozed}};
  EXPECT_EQ(heard.wait_for(1), expected);
}

// A list of one title, to be compared directly with what run_to() returns.
std::vector<std::string> titles(CategoryId id) {
  return {category(id).reminder_title.source};
}

TEST_F(DesktopNotifierTest, ASnoozeFromTheNotificationBringsThatCategoryBackTenMinutesLater) {
  NotificationServer server({"body", "actions"});
  const auto notifier = make_notifier();
  const auto cfg = std::make_shared<SharedConfig>(DEFAULT_CONFIG(), "/nonexistent/config.json");
  // Atomic because answers enter the scheduler from the notifier's thread while this one moves the
  // clock.
  std::atomic<double> now = 0;
  std::size_t delivered = 0;
  std::ostringstream out;
  Delivery delivery(console_display(out), out);
  delivery.add(desktop_display(notifier));
  Scheduler scheduler(
      plan_source(cfg), [&now] { return now.load(); },
      [&](const Reminder& reminder) {
        ++delivered;
        delivery.deliver(reminder);
      });
  HeardAnswers heard;
  // Hears the answer from the scheduler, not from the notifier, so that waiting for it also means
  // the scheduler has received it.
  scheduler.set_answer_listener(heard.sink());
  notifier->set_answer_sink(
      [&scheduler](const ReminderAnswer& answer) { scheduler.answer(answer); });
  // Ticks each minute after the current one up to the given minute, then collects as many
  // notifications as were delivered on the way. Counting the deliveries first means that the wait
  // has a known end and no call is left over for the next run.
  const auto run_to = [&](int minute) {
    delivered = 0;
    for (int at = static_cast<int>(now / 60) + 1; at <= minute; ++at) {
      now = at * 60.0;
      scheduler.tick();
    }
    std::vector<std::string> shown;
    while (shown.size() < delivered)
      shown.push_back(server.wait_for_call().summary);
    return shown;
  };
  ASSERT_EQ(run_to(20), titles(CategoryId::eye));
  // The clock moves without a tick, so the snooze is taken at minute 21 and falls due at 31.
  now = 21 * 60.0;
  server.invoke_action(1, "snooze");
  // The clock must not go on before the snooze has arrived, or the ten minutes would be counted
  // from a later time.
  ASSERT_EQ(heard.wait_for(1).size(), 1u);
  EXPECT_EQ(run_to(30), titles(CategoryId::movement));
  EXPECT_EQ(run_to(31), titles(CategoryId::eye)) << "ten minutes after";
  // Without the snooze the eyes would have come again at minute 40. Their interval now runs from
  // the repeat at 31, which gives 51.
  EXPECT_EQ(run_to(50), titles(CategoryId::water)) << "no other came early";
  EXPECT_EQ(run_to(51), titles(CategoryId::eye)) << "its interval again";
}

// What no server shows goes back to be shown elsewhere: at once where none owns the name, after
// the reply timeout where one is silent, and what was queued behind that at once too. Asked again,
// a server that has come is used.
TEST_F(DesktopNotifierTest, WhatNoServerShowsGoesBackAndTheServiceIsAskedAgain) {
  const auto notifier = make_notifier(std::chrono::seconds(1));
  EXPECT_FALSE(notifier->unreachable()) << "nothing is known before the first notice";
  ASSERT_TRUE(notifier->post(returning("без сервера")));
  EXPECT_EQ(given_back->wait_for(1), std::vector<std::string>{"без сервера"});
  EXPECT_TRUE(notifier->unreachable());

  {
    NotificationServer silent({}, Mode::silent);
    // The notifier has just found nobody there, so it is told to ask again, and this time it waits
    // on the silent server.
    notifier->ask_again();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(notifier->post(returning("первое молчащему")));
    ASSERT_TRUE(notifier->post(returning("второе молчащему")));
    EXPECT_EQ(given_back->wait_for(3),
              (std::vector<std::string>{"без сервера", "первое молчащему", "второе молчащему"}));
    // Waiting out the one-second timeout once takes about a second; the bound leaves room for a
    // slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2900))
        << "one reply timeout for the question, none more for what waited behind it";
  }
  NotificationServer server({"body"});
  notifier->ask_again();
  // The asking is done on the notifier's thread, so the result is waited for and not read at once.
  EXPECT_TRUE(test::eventually([&] { return !notifier->unreachable(); }));
  ASSERT_TRUE(notifier->post(returning("серверу")));
  EXPECT_EQ(server.wait_for_call().summary, "серверу");
  EXPECT_EQ(given_back->so_far().size(), 3u);
}

}  // namespace
}  // namespace tessaloon::platform

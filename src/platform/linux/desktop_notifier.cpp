#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include "identity.h"
#include "platform/desktop_notifier.h"
#include "platform/linux/freed_memory.h"
#include "platform/markup.h"

namespace tessaloon::platform {

namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* SERVICE_PATH = "/org/freedesktop/Notifications";
constexpr const char* BUS_NAME = "org.freedesktop.DBus";
constexpr const char* BUS_PATH = "/org/freedesktop/DBus";
constexpr std::int32_t SERVER_DEFAULT_TIMEOUT = -1;
// The notifications whose answers are still awaited; older ones are forgotten, as a server that
// keeps them forever never says they went.
constexpr std::size_t AWAITED_ANSWERS = 64;
// NotificationClosed's reasons; 3, closed by a call of ours, and the undefined 4 tell nothing.
constexpr std::uint32_t CLOSED_EXPIRED = 1;
constexpr std::uint32_t CLOSED_BY_PERSON = 2;

using ImageData = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, bool, std::int32_t,
                                std::int32_t, std::vector<std::uint8_t>>;

// The picture as the image-data hint carries it: rows of R, G, B, A bytes.
std::vector<std::uint8_t> rgba_bytes(const TrayImage& picture) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(picture.argb.size() * 4);
  for (const std::uint32_t pixel : picture.argb) {
    for (const int shift : {16, 8, 0, 24}) {
      bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
    }
  }
  return bytes;
}

template <typename Value>
void write_hint(sdbus::MethodCall& call, const std::string& name, const char* signature,
                const Value& value) {
  call.openDictEntry("sv") << name;
  call.openVariant(signature) << value;
  call.closeVariant().closeDictEntry();
}

// The actions as Notify carries them: key and label in turn, the body's "default" first.
std::vector<std::string> notify_actions(const ActionLabels& labels) {
  std::vector<std::string> actions{"default", ""};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    actions.emplace_back(REMINDER_ACTIONS[i].key);
    actions.emplace_back(labels[i]);
  }
  return actions;
}

// Shared by the notifier and its thread, which may outlive it.
struct State {
  State(DesktopIdentity identity_, DiagnosticSink report_, Translate localized_,
        std::chrono::milliseconds reply_timeout_)
      : identity(std::move(identity_)),
        picture(rgba_bytes(identity.picture)),
        report(std::move(report_)),
        localized(std::move(localized_)),
        reply_timeout(reply_timeout_),
        wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_fd < 0) {
      throw std::system_error(errno, std::generic_category(), "eventfd");
    }
  }
  ~State() { close(wake_fd); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Under mutex, so the thread never misses a wake.
  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_fd, &one, sizeof one);
  }

  const DesktopIdentity identity;
  const std::vector<std::uint8_t> picture;
  const DiagnosticSink report;
  const Translate localized;
  const std::chrono::milliseconds reply_timeout;
  const int wake_fd;  // readable while the thread has something to do besides the bus

  std::atomic<bool> unreachable = false;

  std::mutex mutex;
  std::deque<DesktopNotice> queue;
  std::size_t dropped = 0;  // posts the full queue turned away since the last shown
  bool asked_again = false;
  bool stopped = false;
  AnswerSink answers;
};

// The notifier thread's side: the connection and what the server said of itself. Touched only
// on that thread.
class Session {
 public:
  explicit Session(State& state) : _state(state) {}

  // What was queued before the service was found out of reach goes back at once rather than
  // after a reply timeout each; what comes later tries again.
  void show(const DesktopNotice& notice) {
    if (_given_back > 0) {
      --_given_back;
    } else {
      try {
        open();
        learn_server();
        notify(notice);
        _state.unreachable = false;
        tell_dropped();
        return;
      } catch (const std::exception& failure) {
        forget_server(failure);
      }
    }
    if (notice.unshown)
      notice.unshown();
  }

  void ask_again() {
    try {
      open();
      learn_server();
      _state.unreachable = false;
    } catch (const std::exception& failure) {
      forget_server(failure);
    }
  }

  // Waits until a notice is queued or the bus has something for us.
  void wait() {
    std::vector<pollfd> watched{{_state.wake_fd, POLLIN, 0}};
    int timeout = -1;
    if (_connection) {
      const sdbus::IConnection::PollData bus = _connection->getEventLoopPollData();
      watched.push_back({bus.fd, bus.events, 0});
      timeout = bus.getPollTimeout();
    }
    while (poll(watched.data(), watched.size(), timeout) < 0 && errno == EINTR) {
    }
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(_state.wake_fd, &count, sizeof count);
  }

  // Every signal that came, some of them read while a call waited for its reply.
  void hear_signals() {
    try {
      while (_connection && _connection->processPendingRequest()) {
        _floods.served();
      }
      _floods.drained();
    } catch (const std::exception& failure) {
      forget_server(failure);
    }
  }

 private:
  struct ServerTraits {
    bool body_markup;
    bool actions;
  };

  void open() {
    if (!_connection) {
      _connection = sdbus::createSessionBusConnection();
      _server = sdbus::createProxy(*_connection, SERVICE, SERVICE_PATH);
      _server->uponSignal("ActionInvoked")
          .onInterface(SERVICE)
          .call([this](std::uint32_t id, const std::string& key) {
            if (!from_server()) {
              return;
            }
            if (const std::optional<ReminderOutcome> outcome = outcome_of_action(key)) {
              answered(id, *outcome);
            }
          });
      _server->uponSignal("NotificationClosed")
          .onInterface(SERVICE)
          .call([this](std::uint32_t id, std::uint32_t reason) {
            if (from_server()) {
              closed(id, reason);
            }
          });
      _server->finishRegistration();
      _bus = sdbus::createProxy(*_connection, BUS_NAME, BUS_PATH);
    }
  }

  // Whether the signal being heard comes from the server our notifications went to: a signal sent
  // to this connection alone reaches it whatever its match rules say, so anyone could send one.
  bool from_server() const {
    const sdbus::Message* signal = _server->getCurrentlyProcessedMessage();
    return signal != nullptr && !_owner.empty() && signal->getSender() == _owner;
  }

  void closed(std::uint32_t id, std::uint32_t reason) {
    if (reason == CLOSED_EXPIRED) {
      answered(id, ReminderOutcome::expired);
    } else if (reason == CLOSED_BY_PERSON) {
      answered(id, ReminderOutcome::closed);
    } else {
      forget(id);
    }
  }

  // The first word on a notification is its answer: the close that follows an action is not.
  void answered(std::uint32_t id, ReminderOutcome outcome) {
    const std::optional<std::uint64_t> reminder = forget(id);
    if (!reminder) {
      return;
    }
    AnswerSink sink;
    {
      std::lock_guard lock(_state.mutex);
      sink = _state.answers;
    }
    if (sink) {
      try {
        sink({*reminder, outcome});
      } catch (const std::exception& failure) {
        _state.report(fill_in(
            _state.localized(USER_TEXT("Notifications", "%1: ответ на уведомление потерян (%2)")),
            {APP_NAME, failure.what()}));
      }
    }
  }

  std::optional<std::uint64_t> forget(std::uint32_t id) {
    const auto found = std::find_if(_awaited.begin(), _awaited.end(),
                                    [id](const auto& awaited) { return awaited.first == id; });
    if (found == _awaited.end()) {
      return std::nullopt;
    }
    const std::uint64_t reminder = found->second;
    _awaited.erase(found);
    return reminder;
  }

  void await_answer(std::uint32_t id, std::uint64_t reminder) {
    if (_awaited.size() >= AWAITED_ANSWERS) {
      _awaited.pop_front();
    }
    _awaited.emplace_back(id, reminder);
  }

  // The capabilities are asked once per server: again only when another process owns the name.
  // Asking starts a server that D-Bus activates on demand, which then owns it.
  void learn_server() {
    const std::string owner = name_owner();
    if (_traits && owner == _owner) {
      return;
    }
    // Another server's ids name other notifications.
    _awaited.clear();
    _traits = ask_traits();
    _owner = owner.empty() ? name_owner() : owner;
  }

  // The unique name of the server's process; empty while none runs.
  std::string name_owner() {
    std::string owner;
    try {
      _bus->callMethod("GetNameOwner")
          .onInterface(BUS_NAME)
          .withTimeout(_state.reply_timeout)
          .withArguments(std::string(SERVICE))
          .storeResultsTo(owner);
    } catch (const sdbus::Error& failure) {
      if (failure.getName() != "org.freedesktop.DBus.Error.NameHasNoOwner") {
        throw;
      }
    }
    return owner;
  }

  // Said as the console says its dropped lines: once something gets through again.
  void tell_dropped() {
    std::size_t dropped = 0;
    {
      std::lock_guard lock(_state.mutex);
      dropped = std::exchange(_state.dropped, 0);
    }
    if (dropped > 0) {
      _state.report(
          fill_in(_state.localized(USER_TEXT(
                      "Notifications", "%1: не показано уведомлений, пока очередь была полна: %2")),
                  {APP_NAME, std::to_string(dropped)}));
    }
  }

  ServerTraits ask_traits() {
    std::vector<std::string> capabilities;
    _server->callMethod("GetCapabilities")
        .onInterface(SERVICE)
        .withTimeout(_state.reply_timeout)
        .storeResultsTo(capabilities);
    const auto has = [&](std::string_view name) {
      return std::find(capabilities.begin(), capabilities.end(), name) != capabilities.end();
    };
    return {has("body-markup"), has("actions")};
  }

  void notify(const DesktopNotice& notice) {
    const DesktopIdentity& identity = _state.identity;
    const bool answerable = notice.answers && _traits->actions;
    sdbus::MethodCall call = _server->createMethodCall(SERVICE, "Notify");
    call << identity.app_name << std::uint32_t{0} << identity.icon.string() << notice.title
         << (_traits->body_markup ? escape_markup(notice.message) : notice.message)
         << (answerable ? notify_actions(notice.action_labels) : std::vector<std::string>{});
    write_hints(call);
    call << SERVER_DEFAULT_TIMEOUT;
    std::uint32_t id = 0;
    _server->callMethod(call, _state.reply_timeout) >> id;
    // A server without actions still says when the notification closed.
    if (notice.answers) {
      await_answer(id, *notice.answers);
    }
  }

  // Written straight into the call: an sdbus::Variant would belong to sdbus-c++'s process-wide
  // pseudo connection, which exit destroys while this thread may still run.
  void write_hints(sdbus::MethodCall& call) const {
    const DesktopIdentity& identity = _state.identity;
    call.openContainer("{sv}");
    write_hint(call, "desktop-entry", "s", identity.desktop_entry);
    if (!_state.picture.empty()) {
      const TrayImage& picture = identity.picture;
      write_hint(
          call, "image-data", "(iiibiiay)",
          ImageData(picture.width, picture.height, picture.width * 4, true, 8, 4, _state.picture));
    }
    call.closeContainer();
  }

  // The next notification starts afresh: the server may have changed, or the bus come back.
  void forget_server(const std::exception& failure) {
    const auto* bus_error = dynamic_cast<const sdbus::Error*>(&failure);
    if (bus_error == nullptr || bus_error->getName() != "org.freedesktop.DBus.Error.NoReply") {
      _bus.reset();
      _server.reset();
      _connection.reset();
    }
    _traits.reset();
    _state.unreachable = true;
    {
      std::lock_guard lock(_state.mutex);
      _given_back = _state.queue.size();
    }
    if (!_told) {
      _told = true;
      _state.report(fill_in(
          _state.localized(USER_TEXT("Notifications",
                                     "%1: служба уведомлений рабочего стола не отвечает (%2); "
                                     "напоминания показываются в окне напоминаний.")),
          {APP_NAME, failure.what()}));
    }
  }

  State& _state;
  std::unique_ptr<sdbus::IConnection> _connection;
  std::unique_ptr<sdbus::IProxy> _server;
  std::unique_ptr<sdbus::IProxy> _bus;
  std::optional<ServerTraits> _traits;
  std::string _owner;  // the process _traits were learned from
  bool _told = false;
  std::size_t _given_back = 0;  // of the queue's first notices, those to give back untried
  FloodWatch _floods;
  // Notification id and the reminder it shows, oldest first.
  std::deque<std::pair<std::uint32_t, std::uint64_t>> _awaited;
};

// The notifier's event loop: one notice at a time, and the server's signals in between.
void serve(const std::shared_ptr<State>& state) {
  Session session(*state);
  for (;;) {
    std::optional<DesktopNotice> next;
    bool asked_again = false;
    {
      std::lock_guard lock(state->mutex);
      if (state->stopped) {
        return;
      }
      // The question first: what it learns decides how the queue goes.
      asked_again = std::exchange(state->asked_again, false);
      if (!asked_again && !state->queue.empty()) {
        next = std::move(state->queue.front());
        state->queue.pop_front();
      }
    }
    if (asked_again) {
      session.ask_again();
    } else if (next) {
      session.show(*next);
    } else {
      session.wait();
    }
    session.hear_signals();
  }
}

class DbusNotifier final : public DesktopNotifier {
 public:
  explicit DbusNotifier(std::shared_ptr<State> state) : _state(std::move(state)) {}
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;

  ~DbusNotifier() override {
    std::lock_guard lock(_state->mutex);
    _state->stopped = true;
    _state->wake();
  }

  bool post(const DesktopNotice& notice) override {
    std::lock_guard lock(_state->mutex);
    if (_state->queue.size() >= DESKTOP_QUEUE_CAPACITY) {
      ++_state->dropped;
      return false;
    }
    _state->queue.push_back(notice);
    _state->wake();
    return true;
  }

  void set_answer_sink(AnswerSink sink) override {
    std::lock_guard lock(_state->mutex);
    _state->answers = std::move(sink);
  }

  bool unreachable() const override { return _state->unreachable; }

  void ask_again() override {
    std::lock_guard lock(_state->mutex);
    _state->asked_again = true;
    _state->wake();
  }

 private:
  std::shared_ptr<State> _state;
};

}  // namespace

std::shared_ptr<DesktopNotifier> make_desktop_notifier(DesktopIdentity identity,
                                                       DiagnosticSink report, Translate localized,
                                                       std::chrono::milliseconds reply_timeout) {
  auto state = std::make_shared<State>(std::move(identity), std::move(report), std::move(localized),
                                       reply_timeout);
  // Never joined: exit does not wait on a call that hangs.
  std::thread([state] {
    try {
      serve(state);
    } catch (const std::exception& failure) {
      state->report(
          fill_in(state->localized(USER_TEXT("Notifications", "%1: уведомления остановлены (%2)")),
                  {APP_NAME, failure.what()}));
    }
  }).detach();
  return std::make_shared<DbusNotifier>(std::move(state));
}

}  // namespace tessaloon::platform

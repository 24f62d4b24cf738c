#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/desktop_notifier.h"
#include "platform/markup.h"

namespace tessaloon::platform {

namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* SERVICE_PATH = "/org/freedesktop/Notifications";
constexpr const char* BUS_NAME = "org.freedesktop.DBus";
constexpr const char* BUS_PATH = "/org/freedesktop/DBus";
constexpr std::int32_t SERVER_DEFAULT_TIMEOUT = -1;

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

struct Pending {
  std::string title;
  std::string message;
};

// Shared by the notifier and its thread, which may outlive it.
struct State {
  State(DesktopIdentity identity_, DiagnosticSink report_, std::chrono::milliseconds reply_timeout_)
      : identity(std::move(identity_)),
        picture(rgba_bytes(identity.picture)),
        report(std::move(report_)),
        reply_timeout(reply_timeout_) {}

  const DesktopIdentity identity;
  const std::vector<std::uint8_t> picture;
  const DiagnosticSink report;
  const std::chrono::milliseconds reply_timeout;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Pending> queue;
  std::size_t dropped = 0;  // posts the full queue turned away since the last shown
  bool stopped = false;
};

// The notifier thread's side: the connection and what the server said of itself. Touched only
// on that thread.
class Session {
 public:
  explicit Session(State& state) : _state(state) {}

  void show(const Pending& pending) {
    try {
      open();
      learn_server();
      notify(pending);
      tell_dropped();
    } catch (const std::exception& failure) {
      forget_server(failure);
    }
  }

 private:
  void open() {
    if (!_connection) {
      _connection = sdbus::createSessionBusConnection();
      _server = sdbus::createProxy(*_connection, SERVICE, SERVICE_PATH);
      _bus = sdbus::createProxy(*_connection, BUS_NAME, BUS_PATH);
    }
  }

  // The capabilities are asked once per server: again only when another process owns the name.
  // Asking starts a server that D-Bus activates on demand, which then owns it.
  void learn_server() {
    const std::string owner = name_owner();
    if (_body_markup && owner == _owner) {
      return;
    }
    _body_markup = asks_for_markup();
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
      _state.report("Desktop notifications: " + std::to_string(dropped) +
                    " dropped while the queue was full");
    }
  }

  bool asks_for_markup() {
    std::vector<std::string> capabilities;
    _server->callMethod("GetCapabilities")
        .onInterface(SERVICE)
        .withTimeout(_state.reply_timeout)
        .storeResultsTo(capabilities);
    return std::find(capabilities.begin(), capabilities.end(), "body-markup") != capabilities.end();
  }

  void notify(const Pending& pending) {
    const DesktopIdentity& identity = _state.identity;
    sdbus::MethodCall call = _server->createMethodCall(SERVICE, "Notify");
    call << identity.app_name << std::uint32_t{0} << identity.icon.string() << pending.title
         << (*_body_markup ? escape_markup(pending.message) : pending.message)
         << std::vector<std::string>{};
    write_hints(call);
    call << SERVER_DEFAULT_TIMEOUT;
    _server->callMethod(call, _state.reply_timeout);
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
    _body_markup.reset();
    if (!_told) {
      _told = true;
      _state.report(std::string("Desktop notifications: no notification server answers (") +
                    failure.what() + "); reminders go to standard output only");
    }
  }

  State& _state;
  std::unique_ptr<sdbus::IConnection> _connection;
  std::unique_ptr<sdbus::IProxy> _server;
  std::unique_ptr<sdbus::IProxy> _bus;
  std::optional<bool> _body_markup;
  std::string _owner;  // the process _body_markup was learned from
  bool _told = false;
};

void serve(const std::shared_ptr<State>& state) {
  Session session(*state);
  for (;;) {
    Pending next;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopped || !state->queue.empty(); });
      if (state->stopped) {
        return;
      }
      next = std::move(state->queue.front());
      state->queue.pop_front();
    }
    session.show(next);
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
    _state->wake.notify_all();
  }

  bool post(const std::string& title, const std::string& message) override {
    std::lock_guard lock(_state->mutex);
    if (_state->queue.size() >= DESKTOP_QUEUE_CAPACITY) {
      ++_state->dropped;
      return false;
    }
    _state->queue.push_back({title, message});
    _state->wake.notify_all();
    return true;
  }

 private:
  std::shared_ptr<State> _state;
};

}  // namespace

std::shared_ptr<DesktopNotifier> make_desktop_notifier(DesktopIdentity identity,
                                                       DiagnosticSink report,
                                                       std::chrono::milliseconds reply_timeout) {
  auto state = std::make_shared<State>(std::move(identity), std::move(report), reply_timeout);
  // Never joined: exit does not wait on a call that hangs.
  std::thread([state] {
    try {
      serve(state);
    } catch (const std::exception& failure) {
      state->report(std::string("Desktop notifications stopped: ") + failure.what());
    }
  }).detach();
  return std::make_shared<DbusNotifier>(std::move(state));
}

}  // namespace tessaloon::platform

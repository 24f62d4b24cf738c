#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::platform {

// A desktop service that does not answer at once must not hold up the reminders.
inline constexpr auto BUS_CALL_TIMEOUT = std::chrono::milliseconds(500);

// The bus of one answering thread (see AnswerWithin), the session's unless told otherwise:
// connects when there is no connection; one the bus closed is dropped, so that a bus that went
// away or came later needs no more bookkeeping. A stalled one is kept: it answers on return.
class SessionBus {
 public:
  using Connect = std::unique_ptr<sdbus::IConnection> (*)();

  explicit SessionBus(Connect connect = sdbus::createSessionBusConnection) : _connect(connect) {}

  template <class Question>
  auto ask(Question&& question) -> decltype(question(std::declval<sdbus::IConnection&>())) {
    try {
      if (!_bus)
        _bus = _connect();
      if (auto answer = question(*_bus))
        return answer;
      _bus->processPendingRequest();  // throws once the bus closed the connection
    } catch (const sdbus::Error&) {
      _bus.reset();  // no session bus, or not any more
    }
    return std::nullopt;
  }

 private:
  Connect _connect;
  std::shared_ptr<sdbus::IConnection> _bus;
};

// One method call with its arguments; nothing when the service is not there or fails.
template <typename Reply, typename... Args>
std::optional<Reply> bus_call(sdbus::IConnection& bus, const char* name, const char* path,
                              const char* interface, const char* method, const Args&... args) {
  try {
    const std::unique_ptr<sdbus::IProxy> proxy = sdbus::createProxy(bus, name, path);
    Reply reply{};
    proxy->callMethod(method)
        .onInterface(interface)
        .withArguments(args...)
        .withTimeout(BUS_CALL_TIMEOUT)
        .storeResultsTo(reply);
    return reply;
  } catch (const sdbus::Error&) {
    return std::nullopt;
  }
}

}  // namespace tessaloon::platform

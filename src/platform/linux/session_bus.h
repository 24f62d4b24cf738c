#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/linux/freed_memory.h"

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
    decltype(question(std::declval<sdbus::IConnection&>())) answer;
    try {
      if (!_bus)
        _bus = _connect();
      answer = question(*_bus);
      drop_the_rest();  // throws once the bus closed the connection
    } catch (const sdbus::Error&) {
      _bus.reset();  // no session bus, or not any more
    }
    return answer;
  }

 private:
  // Only questions use the connection, so whatever else reached it (signals sent to it alone, which
  // no match rule keeps out) is read and dropped now, not left to pile up in its queue.
  void drop_the_rest() {
    while (_bus->processPendingRequest()) {
      _floods.served();
    }
    _floods.drained();
  }

  Connect _connect;
  std::shared_ptr<sdbus::IConnection> _bus;
  FloodWatch _floods;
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

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/idle_time.h"
#include "platform/linux/idle_time.h"

namespace tessaloon::platform {

namespace {

// The whole question, connect included, within this; a later answer is not waited for.
constexpr auto BUS_DEADLINE = std::chrono::milliseconds(500);

// The session bus asked on a thread of its own, which keeps one connection while it gives
// answers: connecting and calling block while the bus daemon stalls, and then only that thread
// waits. A question asked while an earlier one still hangs gets no answer at once rather than a
// place in a queue, so a bus that comes back answers one question, not a backlog.
class SessionBusIdle {
 public:
  std::optional<double> ask() {
    std::unique_lock lock(_shared->mutex);
    if (_shared->asked != _shared->answered) {
      return std::nullopt;  // the last question still hangs
    }
    const std::uint64_t question = ++_shared->asked;
    if (!_started) {
      // Never joined: exit does not wait on a bus that does not answer.
      std::thread([shared = _shared] { answer_questions(*shared); }).detach();
      _started = true;
    }
    _shared->changed.notify_all();
    if (!_shared->changed.wait_for(lock, BUS_DEADLINE,
                                   [&] { return _shared->answered == question; })) {
      return std::nullopt;
    }
    return _shared->answer;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t asked = 0;
    std::uint64_t answered = 0;
    std::optional<double> answer;
  };

  static void answer_questions(Shared& shared) {
    std::unique_ptr<sdbus::IConnection> bus;
    std::unique_lock lock(shared.mutex);
    for (;;) {
      shared.changed.wait(lock, [&] { return shared.asked != shared.answered; });
      lock.unlock();
      const std::optional<double> answer = idle_seconds_over(bus);
      lock.lock();
      shared.answer = answer;
      shared.answered = shared.asked;
      shared.changed.notify_all();
    }
  }

  // Connects when there is no connection; one the bus closed is dropped, so that a bus that went
  // away or came later needs no more bookkeeping. A stalled one is kept: it answers on return.
  static std::optional<double> idle_seconds_over(std::unique_ptr<sdbus::IConnection>& bus) {
    try {
      if (!bus) {
        bus = sdbus::createSessionBusConnection();
      }
      if (std::optional<double> answer = bus_idle_seconds(*bus)) {
        return answer;
      }
      bus->processPendingRequest();  // throws once the bus closed the connection
    } catch (const sdbus::Error&) {
      bus.reset();  // no session bus, or not any more
    }
    return std::nullopt;
  }

  std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
  bool _started = false;  // asked from one thread at a time
};

}  // namespace

IdleTime make_idle_time() {
  const bool x11 =
      x11_idle_allowed(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  return [x11, bus = std::make_shared<SessionBusIdle>()]() -> std::optional<double> {
    if (x11) {
      if (auto seconds = x11_idle_seconds())
        return seconds;
    }
    return bus->ask();
  };
}

}  // namespace tessaloon::platform

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

namespace tessaloon::platform {

// The whole question, connect included, within this; a later answer is not waited for.
inline constexpr auto BUS_DEADLINE = std::chrono::milliseconds(500);

// One question asked over one bus on a thread of its own, which keeps one connection while it
// gives answers: connecting and calling block while the bus daemon stalls, and then only that
// thread waits. A question asked while an earlier one still hangs gets no answer at once rather
// than a place in a queue, so a bus that comes back answers one question, not a backlog.
template <class Answer>
class BusQuestions {
 public:
  using Connect = std::function<std::unique_ptr<sdbus::IConnection>()>;
  // Nothing when no service answers; may throw sdbus::Error.
  using Question = std::function<std::optional<Answer>(sdbus::IConnection&)>;

  BusQuestions(Connect connect, Question question)
      : _shared(std::make_shared<Shared>(std::move(connect), std::move(question))) {}

  // Asked from one thread at a time.
  std::optional<Answer> ask() {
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
    Shared(Connect connect_to, Question asked_question)
        : connect(std::move(connect_to)), question(std::move(asked_question)) {}
    const Connect connect;
    const Question question;
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t asked = 0;
    std::uint64_t answered = 0;
    std::optional<Answer> answer;
  };

  static void answer_questions(Shared& shared) {
    std::unique_ptr<sdbus::IConnection> bus;
    std::unique_lock lock(shared.mutex);
    for (;;) {
      shared.changed.wait(lock, [&] { return shared.asked != shared.answered; });
      lock.unlock();
      std::optional<Answer> answer = answer_over(shared, bus);
      lock.lock();
      shared.answer = std::move(answer);
      shared.answered = shared.asked;
      shared.changed.notify_all();
    }
  }

  // Connects when there is no connection; one the bus closed is dropped, so that a bus that went
  // away or came later needs no more bookkeeping. A stalled one is kept: it answers on return.
  static std::optional<Answer> answer_over(const Shared& shared,
                                           std::unique_ptr<sdbus::IConnection>& bus) {
    try {
      if (!bus) {
        bus = shared.connect();
      }
      if (std::optional<Answer> answer = shared.question(*bus)) {
        return answer;
      }
      bus->processPendingRequest();  // throws once the bus closed the connection
    } catch (const sdbus::Error&) {
      bus.reset();  // no such bus, or not any more
    }
    return std::nullopt;
  }

  std::shared_ptr<Shared> _shared;
  bool _started = false;
};

}  // namespace tessaloon::platform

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

namespace tessaloon::platform {

// A question to the system asked on a thread of its own, so that a source that stalls makes only
// that thread wait: the caller gets nothing once the deadline passes. A question asked while an
// earlier one still hangs gets nothing at once rather than a place in a queue, so a source that
// comes back answers one question, not a backlog. The work runs on that thread only, so it may
// keep what it needs between questions (a connection). Asked from one thread at a time.
template <class Answer>
class AnswerWithin {
 public:
  using Work = std::function<std::optional<Answer>()>;

  AnswerWithin(Work work, std::chrono::milliseconds deadline)
      : _shared(std::make_shared<Shared>(std::move(work))), _deadline(deadline) {}

  std::optional<Answer> ask() {
    std::unique_lock lock(_shared->mutex);
    if (_shared->asked != _shared->answered)
      return std::nullopt;  // the last question still hangs
    const std::uint64_t question = ++_shared->asked;
    if (!_started) {
      // Never joined: exit does not wait on a source that does not answer.
      std::thread([shared = _shared] { answer_questions(*shared); }).detach();
      _started = true;
    }
    _shared->changed.notify_all();
    if (!_shared->changed.wait_for(lock, _deadline, [&] { return _shared->answered == question; }))
      return std::nullopt;
    return _shared->answer;
  }

 private:
  struct Shared {
    explicit Shared(Work job) : work(std::move(job)) {}
    Work work;  // touched by the answering thread only
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t asked = 0;
    std::uint64_t answered = 0;
    std::optional<Answer> answer;
  };

  static void answer_questions(Shared& shared) {
    std::unique_lock lock(shared.mutex);
    for (;;) {
      shared.changed.wait(lock, [&] { return shared.asked != shared.answered; });
      lock.unlock();
      std::optional<Answer> answer;
      try {
        answer = shared.work();
      } catch (...) {
        answer.reset();  // a source that fails answers nothing
      }
      lock.lock();
      shared.answer = std::move(answer);
      shared.answered = shared.asked;
      shared.changed.notify_all();
    }
  }

  std::shared_ptr<Shared> _shared;
  std::chrono::milliseconds _deadline;
  bool _started = false;
};

}  // namespace tessaloon::platform

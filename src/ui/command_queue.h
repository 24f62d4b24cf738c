#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace tessaloon {

// A command from the tray thread to the UI thread.
enum class Command { open_settings, open_library, open_statistics, exit };

// Unbounded first-in first-out queue; posting never blocks on the taker and wakes it.
class CommandQueue {
 public:
  void post(Command command) {
    std::lock_guard lock(_mutex);
    _items.push_back(command);
    if (_wake) {
      _wake();
    }
  }

  // What each post calls, under the queue's lock, so that once this returns the previous one is
  // never called again; it must not wait or post.
  void set_waker(std::function<void()> wake) {
    std::lock_guard lock(_mutex);
    _wake = std::move(wake);
  }

  std::optional<Command> try_take() {
    std::lock_guard lock(_mutex);
    if (_items.empty()) {
      return std::nullopt;
    }
    const Command next = _items.front();
    _items.pop_front();
    return next;
  }

 private:
  std::mutex _mutex;
  std::deque<Command> _items;
  std::function<void()> _wake;
};

}  // namespace tessaloon

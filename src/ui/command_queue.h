#pragma once

#include <deque>
#include <mutex>
#include <optional>

namespace tessaloon {

// A command from the tray thread to the UI thread.
enum class Command { open_settings, open_library, exit };

// Unbounded first-in first-out queue; posting never blocks on the taker.
class CommandQueue {
 public:
  void post(Command command) {
    std::lock_guard lock(_mutex);
    _items.push_back(command);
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
};

}  // namespace tessaloon

#pragma once

#include <condition_variable>
#include <mutex>

namespace tessaloon::test {

// Holds every thread that passes it until it is opened: a stream or a disk that stops.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(_mutex);
    ++_arrived;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _open; });
  }

  void wait_until_someone_waits() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _arrived > 0; });
  }

  void open() {
    std::lock_guard lock(_mutex);
    _open = true;
    _changed.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  int _arrived = 0;
  bool _open = false;
};

}  // namespace tessaloon::test

#pragma once

#include <malloc.h>

#include <cstddef>
#include <mutex>

namespace tessaloon::platform {

// glibc keeps the heap a burst of messages freed for the process, so a flood from a client would
// stay in its memory once served: past this many messages in one drain, or elements in one
// request, the freed heap goes back to the system.
inline constexpr std::size_t FLOOD_SIZE = 4096;
// glibc's own default for both thresholds, before a freed block moves them.
inline constexpr int LARGE_BLOCK = 128 * 1024;

// Tallies what one drain of a bus connection served. Used on one thread.
class FloodWatch {
 public:
  // A large block freed would raise glibc's thresholds for good, so that the next flood's message
  // stays in the top of a thread's heap, which malloc_trim does not reach; fixed, every block that
  // large is a mapping of its own and goes back when freed.
  FloodWatch() {
    static std::once_flag fixed;
    std::call_once(fixed, [] {
      ::mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
      ::mallopt(M_TRIM_THRESHOLD, LARGE_BLOCK);
    });
  }

  void served(std::size_t units = 1) { _units += units; }

  // At the end of a drain: hands the freed heap back after a flood.
  void drained() {
    if (_units >= FLOOD_SIZE) {
      ::malloc_trim(0);
    }
    _units = 0;
  }

 private:
  std::size_t _units = 0;
};

}  // namespace tessaloon::platform

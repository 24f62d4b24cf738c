#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tessaloon::platform {

// Owns a file descriptor (-1 for none) and closes it.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : _descriptor(descriptor) {}
  ~Descriptor() {
    if (_descriptor >= 0) {
      ::close(_descriptor);
    }
  }
  Descriptor(Descriptor&& other) noexcept : _descriptor(std::exchange(other._descriptor, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;

  int get() const { return _descriptor; }
  explicit operator bool() const { return _descriptor >= 0; }

  // Closes now; the errno of close, or 0.
  int close() { return ::close(std::exchange(_descriptor, -1)) == 0 ? 0 : errno; }

 private:
  int _descriptor;
};

}  // namespace tessaloon::platform

#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

namespace tessaloon::test {

// A Unix socket that accepts connections, as a server's would, for as long as it lives, and never
// says a word on them: the kernel completes each connection, the server reads nothing. A name
// made by abstract() lies in the abstract namespace, where no file is needed.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path) : ListeningSocket(path.string(), 0) {}
  static ListeningSocket abstract(const std::string& name) { return ListeningSocket(name, 1); }

  ~ListeningSocket() { ::close(_descriptor); }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

 private:
  // offset 1 leaves sun_path's first byte zero: the abstract namespace.
  ListeningSocket(const std::string& name, std::size_t offset)
      : _descriptor(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1 - offset);
    std::memcpy(address.sun_path + offset, name.data(), size);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + size);
    if (::bind(_descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(_descriptor, 4) != 0) {
      ADD_FAILURE() << "cannot listen on " << name;
    }
  }

  int _descriptor;
};

}  // namespace tessaloon::test

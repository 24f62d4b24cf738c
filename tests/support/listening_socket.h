#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace tessaloon::test {

// A Unix socket that accepts connections, as a server's would, for as long as it lives, and never
// says a word on them: the kernel completes each connection, the server reads nothing.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path)
      : _descriptor(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_descriptor, 4) != 0) {
      ADD_FAILURE() << "cannot listen on " << path;
    }
  }
  ~ListeningSocket() { ::close(_descriptor); }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

 private:
  int _descriptor;
};

}  // namespace tessaloon::test

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/posix/descriptor.h"
#include "platform/single_instance.h"

namespace tessaloon::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view REQUEST = "open_settings\n";
constexpr std::string_view ANSWER = "ok\n";
constexpr int REQUEST_TIMEOUT_MS = 1000;

// An abstract socket: no file to leave behind, gone with the last copy that had it.
sockaddr_un socket_address(const std::filesystem::path& folder, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = instance_name(folder);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// The lock file held for the run; an empty descriptor where the folder allows none (read-only),
// which leaves the socket alone to tell the copies apart.
Descriptor lock_file(const std::filesystem::path& folder) {
  Descriptor file(::open((folder / "instance.lock").c_str(),
                         O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return Descriptor();
  }
  return file;
}

bool wait_readable(int descriptor, int timeout_ms) {
  pollfd ready{descriptor, POLLIN, 0};
  return ::poll(&ready, 1, timeout_ms) > 0;
}

// The request a connection carries, read within the time a live copy takes to send it.
bool received_request(int connection) {
  std::string request;
  char buffer[64];
  while (request.size() < REQUEST.size() && wait_readable(connection, REQUEST_TIMEOUT_MS)) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    request.append(buffer, static_cast<std::size_t>(got));
  }
  return request == REQUEST;
}

bool from_this_user(int connection) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == ::geteuid();
}

// Until accept fails for good: the claim shut the socket down, or the system cannot go on.
void serve_connections(const std::shared_ptr<Descriptor>& listener,
                       const std::function<void()>& on_request) {
  while (true) {
    const Descriptor connection(::accept4(listener->get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) {
      if (errno == EINTR || errno == ECONNABORTED) {
        continue;
      }
      if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    try {
      if (from_this_user(connection.get()) && received_request(connection.get())) {
        on_request();
        (void)::send(connection.get(), ANSWER.data(), ANSWER.size(), MSG_NOSIGNAL);
      }
    } catch (...) {
      report_exception("Request of another copy failed");
    }
  }
}

class PosixInstanceClaim : public InstanceClaim {
 public:
  PosixInstanceClaim(Descriptor lock, Descriptor listener)
      : _lock(std::move(lock)), _listener(std::make_shared<Descriptor>(std::move(listener))) {}

  // Wakes the serving thread, which closes the socket as it ends.
  ~PosixInstanceClaim() override { ::shutdown(_listener->get(), SHUT_RDWR); }

  void serve_requests(std::function<void()> on_request) override {
    std::thread(serve_connections, _listener, std::move(on_request)).detach();
  }

 private:
  Descriptor _lock;
  std::shared_ptr<Descriptor> _listener;
};

}  // namespace

std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder) {
  Descriptor lock = lock_file(folder);
  if (lock && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return nullptr;
  }
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) {
    throw std::system_error(errno, std::generic_category(), "cannot make the instance socket");
  }
  socklen_t length = 0;
  const sockaddr_un address = socket_address(folder, length);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno == EADDRINUSE) {
      return nullptr;
    }
    throw std::system_error(errno, std::generic_category(), "cannot bind the instance socket");
  }
  if (::listen(listener.get(), 8) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot listen on the instance socket");
  }
  return std::make_unique<PosixInstanceClaim>(std::move(lock), std::move(listener));
}

bool ask_running_copy(const std::filesystem::path& folder, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  socklen_t length = 0;
  const sockaddr_un address = socket_address(folder, length);
  while (Clock::now() < deadline) {
    const Descriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection) {
      return false;
    }
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      // The first copy holds the folder but has not yet opened its socket.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (::send(connection.get(), REQUEST.data(), REQUEST.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(REQUEST.size())) {
      return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    char answer[8] = {};
    return wait_readable(connection.get(), static_cast<int>(std::max<long>(left.count(), 0))) &&
           ::read(connection.get(), answer, sizeof answer) == static_cast<ssize_t>(ANSWER.size()) &&
           ANSWER == std::string_view(answer, ANSWER.size());
  }
  return false;
}

}  // namespace tessaloon::platform

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/posix_descriptor.h"
#include "platform/single_instance.h"

namespace tessaloon::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view REQUEST = "open_settings\n";
constexpr std::string_view ANSWER = "ok\n";
// What a later copy may take to send its whole request, however it spreads it out.
constexpr std::chrono::milliseconds REQUEST_TIMEOUT(1000);

// $XDG_RUNTIME_DIR where it is what the desktop makes it, a folder of this user's that nobody else
// may enter; else the settings folder, absolute so that copies started elsewhere agree on it.
std::filesystem::path socket_folder(const std::filesystem::path& settings_folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat status {};
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &status) == 0 &&
      S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0) {
    return runtime;
  }
  std::error_code unknown;
  const std::filesystem::path absolute = std::filesystem::absolute(settings_folder, unknown);
  return unknown ? settings_folder : absolute;
}

// The socket's address: a file named after the settings folder, reached through /proc/self/fd and
// a descriptor of its folder when the whole path would not fit in sun_path.
class SocketAddress {
 public:
  explicit SocketAddress(const std::filesystem::path& settings_folder) {
    const std::filesystem::path folder = socket_folder(settings_folder);
    const std::string name = instance_name(settings_folder);
    std::string path = (folder / name).string();
    if (path.size() >= sizeof _address.sun_path) {
      _folder = std::make_unique<Descriptor>(
          ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
      path = "/proc/self/fd/" + std::to_string(_folder->get()) + "/" + name;
    }
    _address.sun_family = AF_UNIX;
    std::memcpy(_address.sun_path, path.data(), path.size());
  }

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&_address); }
  socklen_t length() const { return sizeof _address; }
  const char* path() const { return _address.sun_path; }

 private:
  std::unique_ptr<Descriptor> _folder;
  sockaddr_un _address{};
};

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

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long>(left.count(), 0));
}

bool readable_before(int descriptor, Clock::time_point deadline) {
  pollfd ready{descriptor, POLLIN, 0};
  return ::poll(&ready, 1, milliseconds_until(deadline)) > 0;
}

// The request a connection carries, read within the time a live copy takes to send it.
bool received_request(int connection) {
  const auto deadline = Clock::now() + REQUEST_TIMEOUT;
  std::string request;
  char buffer[64];
  while (request.size() < REQUEST.size() && readable_before(connection, deadline)) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    request.append(buffer, static_cast<std::size_t>(got));
  }
  return request == REQUEST;
}

// Whether the other end of a connection runs as this user: a server checks its clients, a client
// the server it reached.
bool peer_is_this_user(int connection) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == ::geteuid();
}

// A connection to the socket at address whose server runs as this user; none when nothing listens
// there, its backlog is full (a stopped copy's) or another user's server holds it.
Descriptor connect_to_this_user(const SocketAddress& address) {
  Descriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!connection || ::connect(connection.get(), address.get(), address.length()) != 0 ||
      !peer_is_this_user(connection.get())) {
    return Descriptor();
  }
  return connection;
}

// What lies at the address, when it is a socket: a copy's that ended without removing it, or one
// that another user put in the way.
void remove_stale_socket(const SocketAddress& address) {
  struct stat status {};
  if (::lstat(address.path(), &status) == 0 && S_ISSOCK(status.st_mode)) {
    ::unlink(address.path());
  }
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
      if (peer_is_this_user(connection.get()) && received_request(connection.get())) {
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
  PosixInstanceClaim(Descriptor lock, SocketAddress address, Descriptor listener)
      : _lock(std::move(lock)),
        _address(std::move(address)),
        _listener(std::make_shared<Descriptor>(std::move(listener))) {}

  // Wakes the serving thread, which closes the socket as it ends; the file goes before the lock.
  ~PosixInstanceClaim() override {
    ::shutdown(_listener->get(), SHUT_RDWR);
    ::unlink(_address.path());
  }

  void serve_requests(std::function<void()> on_request) override {
    std::thread(serve_connections, _listener, std::move(on_request)).detach();
  }

 private:
  Descriptor _lock;
  SocketAddress _address;
  std::shared_ptr<Descriptor> _listener;
};

}  // namespace

std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder) {
  Descriptor lock = lock_file(folder);
  if (lock && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return nullptr;
  }
  SocketAddress address(folder);
  // Without a lock, only a copy answering on the socket tells that one runs.
  if (!lock && connect_to_this_user(address)) {
    return nullptr;
  }
  remove_stale_socket(address);
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) {
    throw std::system_error(errno, std::generic_category(), "cannot make the instance socket");
  }
  // The mode the socket's file is made with: only its owner may connect.
  ::fchmod(listener.get(), 0600);
  if (::bind(listener.get(), address.get(), address.length()) != 0) {
    if (errno == EADDRINUSE && !lock) {
      return nullptr;
    }
    throw std::system_error(errno, std::generic_category(),
                            std::string("cannot bind the instance socket ") + address.path());
  }
  if (::listen(listener.get(), 8) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot listen on the instance socket");
  }
  return std::make_unique<PosixInstanceClaim>(std::move(lock), std::move(address),
                                              std::move(listener));
}

bool ask_running_copy(const std::filesystem::path& folder, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const SocketAddress address(folder);
  while (Clock::now() < deadline) {
    const Descriptor connection = connect_to_this_user(address);
    if (!connection) {
      // The first copy holds the folder but has not yet opened its socket, or cannot take more.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (::send(connection.get(), REQUEST.data(), REQUEST.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(REQUEST.size())) {
      return false;
    }
    char answer[8] = {};
    return readable_before(connection.get(), deadline) &&
           ::read(connection.get(), answer, sizeof answer) == static_cast<ssize_t>(ANSWER.size()) &&
           ANSWER == std::string_view(answer, ANSWER.size());
  }
  return false;
}

}  // namespace tessaloon::platform

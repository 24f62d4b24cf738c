#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <string>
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

void watch_readable(int ready, int descriptor) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = descriptor;
  if (::epoll_ctl(ready, EPOLL_CTL_ADD, descriptor, &event) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot watch the instance socket");
  }
}

timespec monotonic_time(Clock::time_point moment) {
  const auto since = moment.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
}

// A later copy that has connected and has until its deadline to send its whole request.
struct Visitor {
  Descriptor connection;
  std::string received;
  Clock::time_point deadline;
};

// Serves from the event loop of the thread that calls serve_requests, without ever blocking it:
// one descriptor (an epoll set of the listening socket, each visitor and a timer for the nearest
// deadline) turns readable when there is something to do, and serve_ready does it.
class PosixInstanceClaim : public InstanceClaim {
 public:
  PosixInstanceClaim(Descriptor lock, SocketAddress address, Descriptor listener,
                     Translate localized)
      : _localized(std::move(localized)),
        _lock(std::move(lock)),
        _address(std::move(address)),
        _listener(std::move(listener)),
        _ready(::epoll_create1(EPOLL_CLOEXEC)),
        _timer(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (!_ready || !_timer) {
      throw std::system_error(errno, std::generic_category(), "cannot watch the instance socket");
    }
    watch_readable(_ready.get(), _listener.get());
    watch_readable(_ready.get(), _timer.get());
  }

  // The file goes before the lock.
  ~PosixInstanceClaim() override { ::unlink(_address.path()); }

  void serve_requests(std::function<std::string(const InstanceRequest&)> on_request,
                      const WatchReadable& watch) override {
    _on_request = std::move(on_request);
    watch(_ready.get(), [this] { serve_ready(); });
  }

 private:
  // At most this many visitors wait at once; a newer one pushes out the oldest.
  static constexpr std::size_t MAX_VISITORS = 8;
  // How long accepting rests when the process has no descriptor to spare.
  static constexpr std::chrono::milliseconds ACCEPT_REST{100};

  void serve_ready() {
    try {
      std::uint64_t expirations = 0;
      (void)::read(_timer.get(), &expirations, sizeof expirations);
      take_visitors();
      std::erase_if(_visitors, [this](Visitor& visitor) { return served_or_gone(visitor); });
      arm_timer();
    } catch (...) {
      report_exception(_localized(REQUEST_FAILED));
    }
  }

  void take_visitors() {
    const auto now = Clock::now();
    if (_resting && now >= _rest_until) {
      watch_readable(_ready.get(), _listener.get());
      _resting = false;
    }
    while (!_resting) {
      Descriptor connection(
          ::accept4(_listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!connection) {
        if (errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Still readable, the listener would wake this loop at once and for ever.
          ::epoll_ctl(_ready.get(), EPOLL_CTL_DEL, _listener.get(), nullptr);
          _resting = true;
          _rest_until = now + ACCEPT_REST;
        }
        return;
      }
      if (!peer_is_this_user(connection.get())) {
        count_refused_request(_localized);
        continue;
      }
      if (_visitors.size() == MAX_VISITORS) {
        _visitors.erase(_visitors.begin());
      }
      watch_readable(_ready.get(), connection.get());
      _visitors.push_back({std::move(connection), {}, now + REQUEST_TIMEOUT});
    }
  }

  // Reads what the visitor has sent, a line; true once it is done with: answered, wrong, gone or
  // late.
  bool served_or_gone(Visitor& visitor) {
    char buffer[64];
    std::size_t end = 0;
    while ((end = visitor.received.find('\n')) == std::string::npos) {
      if (visitor.received.size() > REQUEST_TEXT_LIMIT) {
        count_refused_request(_localized);
        return true;
      }
      const ssize_t got = ::read(visitor.connection.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return got == 0 || errno != EAGAIN || Clock::now() >= visitor.deadline;
      }
      visitor.received.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string_view line(visitor.received.data(), end);
    const std::optional<InstanceRequest> request = request_of_text(line);
    if (!request) {
      count_refused_request(_localized);
      return true;
    }
    try {
      std::string answer = _on_request(*request).substr(0, ANSWER_TEXT_LIMIT) + "\n";
      // Within the socket's buffer, so it never waits on the asker.
      (void)::send(visitor.connection.get(), answer.data(), answer.size(),
                   MSG_NOSIGNAL | MSG_DONTWAIT);
    } catch (...) {
      report_exception(_localized(REQUEST_FAILED));
    }
    return true;
  }

  // For the nearest deadline of a visitor or the end of a rest; disarmed when there is none.
  void arm_timer() {
    std::optional<Clock::time_point> next;
    if (_resting) {
      next = _rest_until;
    }
    for (const Visitor& visitor : _visitors) {
      next = next ? std::min(*next, visitor.deadline) : visitor.deadline;
    }
    itimerspec when{};
    if (next) {
      when.it_value = monotonic_time(*next);
    }
    ::timerfd_settime(_timer.get(), TFD_TIMER_ABSTIME, &when, nullptr);
  }

  const Translate _localized;
  Descriptor _lock;
  SocketAddress _address;
  Descriptor _listener;
  Descriptor _ready;
  Descriptor _timer;
  std::function<std::string(const InstanceRequest&)> _on_request;
  std::list<Visitor> _visitors;
  bool _resting = false;
  Clock::time_point _rest_until;
};

}  // namespace

std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder,
                                                     Translate localized) {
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
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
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
                                              std::move(listener), std::move(localized));
}

namespace {

// The answer's line without its end, read until deadline; none when it does not come whole.
std::optional<std::string> read_answer(int connection, Clock::time_point deadline) {
  std::string answer;
  char buffer[512];
  while (readable_before(connection, deadline)) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (got <= 0) {
      return std::nullopt;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
    if (const std::size_t end = answer.find('\n'); end != std::string::npos) {
      return answer.substr(0, end);
    }
    if (answer.size() > ANSWER_TEXT_LIMIT) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ask_running_copy(const std::filesystem::path& folder,
                                            const InstanceRequest& request,
                                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string line = request_text(request) + "\n";
  const SocketAddress address(folder);
  while (Clock::now() < deadline) {
    const Descriptor connection = connect_to_this_user(address);
    if (!connection) {
      // The first copy holds the folder but has not yet opened its socket, or cannot take more.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (::send(connection.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
      return std::nullopt;
    }
    return read_answer(connection.get(), deadline);
  }
  return std::nullopt;
}

}  // namespace tessaloon::platform

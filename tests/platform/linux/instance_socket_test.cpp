#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/single_instance.h"
#include "support/files.h"
#include "support/scoped_environment.h"

namespace tessaloon::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScopedEnvironment;
using test::TempDir;

constexpr uid_t NOBODY = 65534;
constexpr const char* REQUEST = "open_settings\n";

// A settings folder of a test's own, with $XDG_RUNTIME_DIR as the case wants it.
struct Folders {
  // Stays the first member, since both paths below are built from it.
  TempDir dir;
  fs::path settings = dir / "Tessaloon";
  fs::path runtime = dir / "runtime";
  Folders() {
    fs::create_directories(settings);
    fs::create_directories(runtime);
    // Set outright, because the umask may leave others a way in, and a runtime folder open to
    // others is passed over for the settings folder.
    fs::permissions(runtime, fs::perms::owner_all);
  }
  // The file name depends on the settings folder, whichever folder holds the socket.
  fs::path socket_in(const fs::path& folder) const { return folder / instance_name(settings); }
};

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Leaves at least the last byte of the zeroed field as a terminator and cuts a longer path.
  // Copying by size lets an abstract name through with its leading NUL.
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  return address;
}

// Gives a descriptor the caller owns, or -1 when the connection fails.
int connected_to(const sockaddr_un& address, socklen_t length = sizeof(sockaddr_un)) {
  const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(connection);
    return -1;
  }
  return connection;
}

// Whether a connection answers "ok" to the request within a second and a half.
bool answered(int connection) {
  (void)::send(connection, REQUEST, std::strlen(REQUEST), MSG_NOSIGNAL);
  pollfd ready{connection, POLLIN, 0};
  char answer[8] = {};
  // A peer that hangs up without answering makes the descriptor readable as well; read then gives
  // 0, which is not 3, so the result is false.
  return ::poll(&ready, 1, 1500) > 0 && ::read(connection, answer, sizeof answer) == 3 &&
         std::string(answer, 3) == "ok\n";
}

// Runs body in a child process as the user nobody, with a pipe to tell the parent it is ready;
// the child's exit status, 0 when body gave true.
class AsAnotherUser {
 public:
  explicit AsAnotherUser(const std::function<bool(int ready)>& body) {
    int channel[2];
    // On failure _child stays -1 and _ready false, so the test stops at its check of ready().
    if (::pipe(channel) != 0) {
      return;
    }
    _child = ::fork();
    // The child leaves through _exit, which skips destructors and exit handlers; otherwise it
    // would delete the parent's temporary folder and carry on as a second test run. The alarm ends
    // a body that never returns.
    if (_child == 0) {
      ::close(channel[0]);
      ::alarm(20);
      // The group goes first, for after setuid the process may no longer change it. Status 2 keeps
      // this failure apart from a body that gave false.
      if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
        ::_exit(2);
      }
      ::_exit(body(channel[1]) ? 0 : 1);
    }
    ::close(channel[1]);
    char ready = 0;
    // Waits for the child's byte or its end: with the write end closed here, a child that dies
    // gives end of file, so read returns 0.
    _ready = ::read(channel[0], &ready, 1) == 1;
    ::close(channel[0]);
  }
  // Kills before waiting, since a body such as squat() does not return by itself while it serves.
  ~AsAnotherUser() {
    if (_child > 0) {
      ::kill(_child, SIGKILL);
      ::waitpid(_child, nullptr, 0);
    }
  }
  bool ready() const { return _ready; }
  int status() {
    // The exchange leaves -1 behind, so the destructor does not signal a process id that was
    // already waited for. A child ended by a signal gives -1.
    int status = 0;
    ::waitpid(std::exchange(_child, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t _child = -1;
  bool _ready = false;
};

// A server of another user's that answers "ok" to anyone, at a path and at the abstract name
// earlier copies used.
bool squat(const fs::path& path, int ready) {
  std::vector<int> listeners;
  for (const bool abstract : {false, true}) {
    // A leading NUL puts the name in Linux's abstract namespace, where no file is made.
    const std::string name =
        abstract ? std::string(1, '\0') + path.filename().string() : path.string();
    sockaddr_un address = address_of(name);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Each byte of an abstract name counts, so passing the whole struct would bind another name,
    // padded with NULs. A file name of ten letters gives 2 + 11 = 13.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 8) != 0) {
      // Leaves without the ready byte, so ready() is false in the parent. The byte goes out once
      // both names listen, and no ask can come too early.
      return false;
    }
    listeners.push_back(listener);
  }
  (void)::write(ready, "r", 1);
  std::vector<pollfd> waiting;
  for (const int listener : listeners) {
    waiting.push_back({listener, POLLIN, 0});
  }
  while (::poll(waiting.data(), waiting.size(), -1) > 0) {
    for (const pollfd& listener : waiting) {
      if ((listener.revents & POLLIN) != 0) {
        const int connection = ::accept(listener.fd, nullptr, nullptr);
        (void)::send(connection, "ok\n", 3, MSG_NOSIGNAL);
        ::close(connection);
      }
    }
  }
  return true;
}

// Serves a claim's requests from a thread of the test's own, as the program's event loop would,
// and counts them.
class Served {
 public:
  explicit Served(InstanceClaim& claim) {
    claim.serve_requests(
        [this](const InstanceRequest&) {
          ++requests;
          return std::string("ok");
        },
        [this](int descriptor, std::function<void()> on_ready) {
          _loop = std::thread([this, descriptor, on_ready = std::move(on_ready)] {
            while (!_stop) {
              pollfd ready{descriptor, POLLIN, 0};
              if (::poll(&ready, 1, 10) > 0) {
                on_ready();
              }
            }
          });
        });
  }
  ~Served() {
    _stop = true;
    _loop.join();
  }
  Served(const Served&) = delete;
  Served& operator=(const Served&) = delete;

  std::atomic<int> requests{0};

 private:
  std::atomic<bool> _stop{false};
  std::thread _loop;
};

std::unique_ptr<InstanceClaim> claimed(const fs::path& settings) {
  auto claim = claim_settings_folder(settings);
  if (!claim) {
    // Thrown, because gtest's ASSERT macros need a function returning void and this one also
    // initialises a fixture member.
    throw std::runtime_error("the folder was already claimed");
  }
  return claim;
}

// A first copy serving its settings folder, its socket in the settings folder.
class ServedCopy : public ::testing::Test {
 protected:
  Folders folders;
  // Stands above claim, so that the claim finds no runtime folder and puts its socket where the
  // last member looks.
  ScopedEnvironment env{{"XDG_RUNTIME_DIR"}, {}};
  std::unique_ptr<InstanceClaim> claim = claimed(folders.settings);
  Served served{*claim};
  fs::path socket = folders.socket_in(folders.settings);
};

// A macro, since GTEST_SKIP returns from the function it stands in; in a helper the test would go
// on.
#define REQUIRE_ROOT()                                              \
  if (::geteuid() != 0) {                                           \
    GTEST_SKIP() << "needs root, to play another user with setuid"; \
  }

TEST(InstanceSocket, LiesWhereOnlyItsOwnerReachesItAndGoesWithTheClaim) {
  struct Case {
    const char* what;
    fs::perms runtime_mode;
    bool runtime_set;
    bool in_runtime;
  };
  for (const Case& c : {Case{"a private runtime folder", fs::perms::owner_all, true, true},
                        Case{"a runtime folder others may enter",
                             fs::perms::owner_all | fs::perms::others_all, true, false},
                        Case{"no runtime folder", fs::perms::owner_all, false, false}}) {
    const Folders folders;
    fs::permissions(folders.runtime, c.runtime_mode);
    const ScopedEnvironment env(
        {"XDG_RUNTIME_DIR"},
        c.runtime_set ? std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", folders.runtime}}
                      : std::map<std::string, std::string>{});
    const fs::path socket = folders.socket_in(c.in_runtime ? folders.runtime : folders.settings);
    auto claim = claim_settings_folder(folders.settings);
    ASSERT_NE(claim, nullptr) << c.what;
    // lstat looks at the entry itself, so a link to a socket would not pass.
    struct stat status {};
    ASSERT_EQ(::lstat(socket.c_str(), &status), 0) << c.what << ": no socket at " << socket;
    EXPECT_TRUE(S_ISSOCK(status.st_mode)) << c.what;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << c.what;
    claim.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << c.what << ": the socket stayed";
  }
}

TEST(InstanceSocket, ASettingsPathLongerThanASocketNameStillServes) {
  const TempDir dir;
  const fs::path settings = dir / std::string(120, 'x') / "Tessaloon";
  fs::create_directories(settings);
  const ScopedEnvironment env({"XDG_RUNTIME_DIR"}, {});
  const auto claim = claimed(settings);
  Served served(*claim);
  EXPECT_TRUE(ask_running_copy(settings, OpenWindow{Window::settings}, 5s));
  EXPECT_EQ(served.requests.load(), 1);
  EXPECT_EQ(claim_settings_folder(settings), nullptr);
}

// What another user put in the way answers nothing a copy believes, and stops no copy starting.
TEST(InstanceSocket, AnotherUsersServerIsNeitherBelievedNorInTheWay) {
  REQUIRE_ROOT();
  const Folders folders;
  const ScopedEnvironment env({"XDG_RUNTIME_DIR"}, {});
  fs::permissions(folders.settings, fs::perms::all);
  AsAnotherUser squatter(
      [&](int ready) { return squat(folders.socket_in(folders.settings), ready); });
  ASSERT_TRUE(squatter.ready());
  EXPECT_FALSE(ask_running_copy(folders.settings, OpenWindow{Window::settings}, 500ms))
      << "a squatter's \"ok\" was believed";

  const auto claim = claim_settings_folder(folders.settings);
  ASSERT_NE(claim, nullptr) << "the folder's lock decides who runs";
  Served served(*claim);
  EXPECT_TRUE(ask_running_copy(folders.settings, OpenWindow{Window::settings}, 5s));
  EXPECT_EQ(served.requests.load(), 1);
}

// Even where the socket's file would let anyone in, a request of another user's is not served.
TEST_F(ServedCopy, AnotherUsersRequestIsNotServed) {
  REQUIRE_ROOT();
  fs::permissions(folders.settings, fs::perms::all);
  fs::permissions(socket, fs::perms::all);

  AsAnotherUser intruder([&](int ready) {
    (void)::write(ready, "r", 1);
    const int connection = connected_to(address_of(socket));
    return connection >= 0 && answered(connection);
  });
  ASSERT_TRUE(intruder.ready());
  EXPECT_EQ(intruder.status(), 1) << "another user's request was answered";
  EXPECT_EQ(served.requests.load(), 0);
  EXPECT_TRUE(ask_running_copy(folders.settings, OpenWindow{Window::settings}, 5s))
      << "this user's is";
  EXPECT_EQ(served.requests.load(), 1);
}

// A copy that takes no connections (stopped, or stuck) holds up a later one no longer than its
// deadline, even once its backlog is full.
TEST(InstanceSocket, ACopyThatTakesNoConnectionsHoldsNoLaterOne) {
  const Folders folders;
  const ScopedEnvironment env({"XDG_RUNTIME_DIR"}, {});
  const auto stuck = claim_settings_folder(folders.settings);
  ASSERT_NE(stuck, nullptr);
  const sockaddr_un address = address_of(folders.socket_in(folders.settings));
  std::vector<int> queued;
  while (queued.size() < 64) {
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(connection);
      break;
    }
    queued.push_back(connection);
  }
  ASSERT_LT(queued.size(), 64u) << "the backlog never filled";

  auto asked = std::async(std::launch::async, [&] {
    return ask_running_copy(folders.settings, OpenWindow{Window::settings}, 300ms);
  });
  ASSERT_EQ(asked.wait_for(10s), std::future_status::ready) << "the ask waited for ever";
  EXPECT_FALSE(asked.get());
  for (const int connection : queued) {
    ::close(connection);
  }
}

// A client that sends its request a byte at a time keeps nobody else waiting past its deadline.
TEST_F(ServedCopy, ASlowClientCannotHoldTheDoor) {
  const int slow = connected_to(address_of(socket));
  ASSERT_GE(slow, 0);
  std::atomic<bool> done{false};
  std::thread dribble([&] {
    for (int i = 0; i < 40 && !done; ++i) {
      (void)::send(slow, "o", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(100ms);
    }
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(ask_running_copy(folders.settings, OpenWindow{Window::settings}, 3s))
      << "the slow client held the door";
  EXPECT_EQ(served.requests.load(), 1);
  done = true;
  dribble.join();
  ::close(slow);
}

// Text without an end of line, longer than any request can be, is no request: the copy hangs up
// at once rather than reading on until the visitor's deadline.
TEST_F(ServedCopy, AnOverlongRequestIsCutOffAtOnce) {
  const int visitor = connected_to(address_of(socket));
  ASSERT_GE(visitor, 0);
  const std::string overlong(4096, 'o');
  ASSERT_EQ(::send(visitor, overlong.data(), overlong.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(overlong.size()));
  // Well inside the second a visitor is given, so a hang-up at its deadline does not pass.
  const auto hung_up_by = std::chrono::steady_clock::now() + 500ms;
  char byte = 0;
  ssize_t got = -1;
  while (got != 0 && std::chrono::steady_clock::now() < hung_up_by) {
    pollfd ready{visitor, POLLIN, 0};
    if (::poll(&ready, 1, 10) > 0) {
      got = ::recv(visitor, &byte, 1, 0);
    }
  }
  EXPECT_EQ(got, 0) << "the copy kept reading an over-long request";
  EXPECT_EQ(served.requests.load(), 0);
  ::close(visitor);
}

}  // namespace
}  // namespace tessaloon::platform

// The kernel cancels the tray's wall-clock timer only when the system clock is set, which a test
// cannot do on a shared machine. The cases below make the same descriptor readable by letting the
// timer expire instead, and check the flags it is armed with in /proc.
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/linux/clock_changes.h"
#include "platform/tray_icon.h"
#include "support/tray_host.h"

namespace tessaloon::platform {
namespace {

using test::PrivateBus;
using test::TrayPanel;

std::set<int> open_timerfds() {
  std::set<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    const auto target = std::filesystem::read_symlink(entry.path(), unreadable);
    if (!unreadable && target.string() == "anon_inode:[timerfd]")
      found.insert(std::stoi(entry.path().filename().string()));
  }
  return found;
}

// The "settime flags" /proc shows for a timerfd: 3 is TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET.
std::string settime_flags(int fd) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("settime flags:", 0) == 0)
      return line.substr(line.find_first_not_of(" \t", line.find(':') + 1));
  }
  return "none";
}

double seconds_left(int fd) {
  itimerspec left{};
  timerfd_gettime(fd, &left);
  return static_cast<double>(left.it_value.tv_sec);
}

// As if the kernel had said so: the timer goes off in a millisecond.
void make_readable(int fd) {
  itimerspec soon{};
  soon.it_value.tv_nsec = 1'000'000;
  ASSERT_EQ(timerfd_settime(fd, 0, &soon, nullptr), 0);
}

TEST(ClockChangeWatch, WatchesTheWallClockForSetsAndWatchesAgainAfterEach) {
  const std::set<int> before = open_timerfds();
  ClockChangeWatch watch;
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(before.count(watch.fd()));
  EXPECT_EQ(settime_flags(watch.fd()), "03");
  EXPECT_GT(seconds_left(watch.fd()), 300 * 24 * 3600.0);

  make_readable(watch.fd());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  watch.rearm();
  EXPECT_EQ(settime_flags(watch.fd()), "03");
  EXPECT_GT(seconds_left(watch.fd()), 300 * 24 * 3600.0);
  std::uint64_t count = 0;
  EXPECT_EQ(read(watch.fd(), &count, sizeof count), -1) << "nothing left to read after rearm";
}

struct ChangeCount {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  bool wait_for(int wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return count >= wanted; });
  }
};

TEST(TrayClockChange, TheTraysLoopTellsOfEachChangeOnItsThread) {
  PrivateBus bus;
  TrayPanel panel;
  auto changes = std::make_shared<ChangeCount>();
  std::thread::id told_on;
  TrayIconSpec definition{"clock.id", {}, "Clock", {}};
  definition.clock_changed = [changes, &told_on] {
    std::lock_guard lock(changes->mutex);
    told_on = std::this_thread::get_id();
    ++changes->count;
    changes->changed.notify_all();
  };
  const std::set<int> before = open_timerfds();
  const std::shared_ptr<TrayIcon> icon = make_tray_icon(std::move(definition));
  std::set<int> added;
  for (int fd : open_timerfds()) {
    if (!before.count(fd))
      added.insert(fd);
  }
  ASSERT_EQ(added.size(), 1u) << "the icon watches the clock with one timer";
  const int timer = *added.begin();
  std::thread loop([icon] { icon->run(); });
  panel.wait_for_item();

  make_readable(timer);
  EXPECT_TRUE(changes->wait_for(1));
  make_readable(timer);
  EXPECT_TRUE(changes->wait_for(2)) << "the watch was armed again";
  EXPECT_EQ(settime_flags(timer), "03");
  const std::thread::id loop_thread = loop.get_id();
  icon->stop();
  loop.join();
  std::lock_guard lock(changes->mutex);
  EXPECT_EQ(told_on, loop_thread);
}

}  // namespace
}  // namespace tessaloon::platform

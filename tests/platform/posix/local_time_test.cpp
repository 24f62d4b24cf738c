#include "platform/local_time.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/scoped_time_zone.h"

namespace tessaloon::platform {
namespace {

using test::ScopedTimeZone;

double utc(int year, unsigned month, unsigned day, int hour, int minute) {
  using namespace std::chrono;
  const sys_seconds moment =
      sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute};
  return static_cast<double>(moment.time_since_epoch().count());
}

// Berlin keeps summer time (UTC+2) from the last Sunday of March, 02:00, to the last Sunday of
// October, 03:00; standard time is UTC+1.
TEST(NextLocalMidnight, KeepsTheNextDaysOwnSummerTime) {
  const ScopedTimeZone berlin("Europe/Berlin");
  struct Case {
    const char* when;
    double now;
    double midnight;
  };
  const Case cases[] = {
      {"the day before summer time", utc(2024, 3, 30, 11, 0), utc(2024, 3, 30, 23, 0)},
      {"summer time starts today", utc(2024, 3, 31, 0, 30), utc(2024, 3, 31, 22, 0)},
      {"in summer", utc(2024, 6, 15, 10, 0), utc(2024, 6, 15, 22, 0)},
      {"summer time ends today", utc(2024, 10, 26, 23, 30), utc(2024, 10, 27, 23, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((next_local_midnight(c.now) - c.midnight) / 3600, 0) << c.when << ": hours late";
    EXPECT_EQ(local_hh_mm(c.midnight), "00:00") << c.when;
  }
}

constexpr int CANNOT_MOUNT = 2;

// In a mount namespace of its own, with TZ unset and a folder of the test's own over /etc: the
// zone file is replaced, then rewritten, each followed once told to look. 0 when all held.
int follow_private_zone_file(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path zones = "/usr/share/zoneinfo";
  fs::copy_file(zones / "UTC", folder / "localtime");
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
      ::mount(folder.c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
    return CANNOT_MOUNT;
  }
  ::unsetenv("TZ");
  const std::time_t ten_utc = static_cast<std::time_t>(utc(2024, 6, 15, 10, 0));
  const auto hour_after = [&](const char* change, int expected) {
    follow_time_zone();
    const int hour = to_local_tm(ten_utc).tm_hour;
    if (hour != expected)
      std::fprintf(stderr, "%s: %d o'clock, not %d\n", change, hour, expected);
    return hour == expected;
  };
  bool held = hour_after("at first", 10);
  fs::copy_file(zones / "Asia/Tokyo", "/etc/new");
  fs::rename("/etc/new", "/etc/localtime");
  held = hour_after("replaced", 19) && held;
  // glibc tells a file rewritten in place by its modification time, in whole seconds.
  const fs::file_time_type replaced_at = fs::last_write_time("/etc/localtime");
  fs::copy_file(zones / "America/New_York", "/etc/localtime", fs::copy_options::overwrite_existing);
  fs::last_write_time("/etc/localtime", replaced_at + std::chrono::seconds(10));
  held = hour_after("rewritten", 6) && held;
  return held ? 0 : 1;
}

// glibc, with TZ unset, reads /etc/localtime again when it changed, but only when asked.
TEST(FollowTimeZone, ZoneFileReplacedOrRewrittenIsReadAgain) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "a private mount namespace needs root";
  const test::TempDir folder;
  const pid_t child = ::fork();
  if (child == 0)
    std::_Exit(follow_private_zone_file(folder.path()));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == CANNOT_MOUNT)
    GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the zone file's changes were not followed";
}

}  // namespace
}  // namespace tessaloon::platform

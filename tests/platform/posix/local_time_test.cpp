#include "platform/local_time.h"

#include <time.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_environment.h"

namespace tessaloon::platform {
namespace {

// The C library's local time follows zone while this lives; the previous zone comes back after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) {
    _environment.emplace(std::vector<std::string>{"TZ"},
                         std::map<std::string, std::string>{{"TZ", zone}});
    ::tzset();
  }
  ~ScopedTimeZone() {
    _environment.reset();
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<test::ScopedEnvironment> _environment;
};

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

}  // namespace
}  // namespace tessaloon::platform

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_time.h"
#include "support/scoped_environment.h"

namespace tessaloon::test {

// The C library's local time follows zone (a TZ value) while this lives; the previous zone comes
// back after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) {
    _environment.emplace(std::vector<std::string>{"TZ"},
                         std::map<std::string, std::string>{{"TZ", zone}});
    platform::follow_time_zone();
  }
  ~ScopedTimeZone() {
    _environment.reset();
    platform::follow_time_zone();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnvironment> _environment;
};

}  // namespace tessaloon::test

/*
 * Turns times into local calendar fields using the C runtime's time zone state.
 */
#include "platform/local_time.h"

namespace tessaloon::platform {

void follow_time_zone() {
  _tzset();
}

std::tm to_local_tm(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

}  // namespace tessaloon::platform

#include "platform/local_time.h"

#include <time.h>

namespace tessaloon::platform {

// With TZ unset, glibc checks /etc/localtime and reads it again when it was replaced or rewritten.
void follow_time_zone() {
  ::tzset();
}

std::tm to_local_tm(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

}  // namespace tessaloon::platform

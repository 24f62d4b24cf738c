/*
 * Converts through localtime_s, which fills the caller's own struct.
 */
#include "platform/local_time.h"

namespace tessaloon::platform {

std::tm to_local_tm(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

}  // namespace tessaloon::platform

/*
 * Reports a graphical session as present at once, without using the wait.
 */
#include "platform/display.h"

namespace tessaloon::platform {

bool graphical_session_available(std::chrono::milliseconds) {
  return true;
}

}  // namespace tessaloon::platform

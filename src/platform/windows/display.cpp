/*
 * Counts a graphical session as present without asking the system.
 */
#include "platform/display.h"

namespace tessaloon::platform {

bool graphical_session_available() {
  return true;
}

}  // namespace tessaloon::platform

/*
 * Answers for systems without toasts: callers should ask toast_facility_present first, since
 * show_toast always throws.
 */
#include <stdexcept>

#include "platform/toast.h"

namespace tessaloon::platform {

bool toast_facility_present() {
  return false;
}

void show_toast(const ToastRequest&) {
  throw std::runtime_error("no toast facility on this system");
}

}  // namespace tessaloon::platform

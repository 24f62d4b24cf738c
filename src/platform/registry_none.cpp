#include <stdexcept>

#include "platform/registry.h"

namespace tessaloon::platform {

// Only Windows has a registry; set_autostart never gets here elsewhere.
std::unique_ptr<RunKey> open_run_key() {
  throw std::runtime_error("no registry on this system");
}

}  // namespace tessaloon::platform

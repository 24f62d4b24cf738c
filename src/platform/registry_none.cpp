/*
 * Stands in where there is no registry: opening the Run key yields null, so callers must test the
 * pointer.
 */
#include "platform/registry.h"

namespace tessaloon::platform {

std::unique_ptr<RunKey> open_run_key() {
  return nullptr;
}

}  // namespace tessaloon::platform

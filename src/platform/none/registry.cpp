/*
 * Reports that there is no run key; opening yields null.
 */
#include "platform/registry.h"

namespace tessaloon::platform {

const bool RUN_KEY_STARTS_PROGRAMS = false;

std::unique_ptr<RunKey> open_run_key() {
  return nullptr;
}

}  // namespace tessaloon::platform

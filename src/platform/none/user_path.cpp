/*
 * Serves a system whose search path the program leaves alone: both functions throw
 * std::logic_error, so callers must test KEEPS_USER_PATH first.
 */
#include <stdexcept>

#include "platform/user_path.h"

namespace tessaloon::platform {

const bool KEEPS_USER_PATH = false;

void add_to_user_path(const std::filesystem::path&) {
  throw std::logic_error("this system's search path is not the program's to keep");
}

void remove_from_user_path(const std::filesystem::path&) {
  throw std::logic_error("this system's search path is not the program's to keep");
}

}  // namespace tessaloon::platform

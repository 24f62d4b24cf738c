#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <system_error>

#include "platform/system.h"

namespace tessaloon::platform {

const std::string_view LINE_END = "\n";

const std::string_view AUTOSTART_SWITCH_TEXT = "Запускать при входе в систему";

std::filesystem::path environment_path(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

std::filesystem::path home_dir() {
  std::filesystem::path home = environment_path("HOME");
  if (!home.empty()) {
    return home;
  }
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? std::filesystem::path(entry->pw_dir)
                                                      : std::filesystem::current_path();
}

std::filesystem::path executable_path() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

// A closed pipe on standard output must cost a reminder line, never the process.
void init_console() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tessaloon::platform

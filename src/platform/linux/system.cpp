#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/system.h"

namespace tessaloon::platform {

const std::string_view LINE_END = "\n";

const SourceText AUTOSTART_SWITCH_TEXT = USER_TEXT("Settings", "Запускать при входе в систему");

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

// Once the running file has been replaced (a package upgrade renames a new one over it), the
// link names it with " (deleted)" added; the path as it stands is the name without that.
std::filesystem::path executable_path() {
  constexpr std::string_view DELETED = " (deleted)";
  const std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe");
  const std::string& name = link.native();
  struct stat running {};
  struct stat named {};
  const bool still_named = ::stat("/proc/self/exe", &running) == 0 &&
                           ::stat(name.c_str(), &named) == 0 && running.st_dev == named.st_dev &&
                           running.st_ino == named.st_ino;
  if (still_named || !name.ends_with(DELETED)) {
    return link;
  }
  return name.substr(0, name.size() - DELETED.size());
}

// A closed pipe on standard output must cost a reminder line, never the process.
void init_console() {
  std::signal(SIGPIPE, SIG_IGN);
}

void share_one_heap() {
  ::mallopt(M_ARENA_MAX, 1);
}

}  // namespace tessaloon::platform

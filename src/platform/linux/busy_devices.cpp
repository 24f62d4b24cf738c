#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/linux/busy.h"

namespace tessaloon::platform {

namespace fs = std::filesystem;

namespace {

// Whether name is prefix followed by a number, as /proc names processes, cards and streams.
bool numbered(std::string_view name, std::string_view prefix, std::string_view suffix = "") {
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix))
    return false;
  const std::string_view number =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::all_of(number.begin(), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The entries of folder whose names are numbered so; none when it cannot be read.
template <class Visit>
bool each_numbered(const fs::path& folder, std::string_view prefix, std::string_view suffix,
                   Visit&& visit) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (numbered(entry->path().filename().native(), prefix, suffix) && visit(entry->path()))
      return true;
  }
  return false;
}

// The real user id of the process's status; nothing when it has gone or cannot be read.
std::optional<unsigned> owner_of(const fs::path& process) {
  std::ifstream status(process / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Uid:")) {
      unsigned uid = 0;
      if (std::istringstream(line.substr(4)) >> uid)
        return uid;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Another user's descriptors, or a process that ended meanwhile, fail to read: none counts.
bool holds_camera(const fs::path& process) {
  std::error_code error;
  for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end;
       fd.increment(error)) {
    std::error_code unreadable;
    const fs::path target = fs::read_symlink(fd->path(), unreadable);
    if (!unreadable && target.native().starts_with("/dev/video"))
      return true;
  }
  return false;
}

bool first_line_is(const fs::path& file, std::string_view wanted) {
  std::ifstream in(file);
  std::string line;
  return std::getline(in, line) && line == wanted;
}

}  // namespace

std::optional<bool> camera_held_open(const fs::path& proc_root, unsigned own_pid, unsigned uid) {
  std::error_code error;
  if (!fs::is_directory(proc_root, error))
    return std::nullopt;
  const std::string own = std::to_string(own_pid);
  return each_numbered(proc_root, "", "", [&](const fs::path& process) {
    return process.filename() != own && owner_of(process) == uid && holds_camera(process);
  });
}

std::optional<bool> capture_running(const fs::path& proc_root) {
  const fs::path sound = proc_root / "asound";
  std::error_code error;
  if (!fs::is_directory(sound, error))
    return std::nullopt;
  return each_numbered(sound, "card", "", [](const fs::path& card) {
    return each_numbered(card, "pcm", "c", [](const fs::path& capture) {
      return each_numbered(capture, "sub", "", [](const fs::path& stream) {
        return first_line_is(stream / "status", "state: RUNNING");
      });
    });
  });
}

}  // namespace tessaloon::platform

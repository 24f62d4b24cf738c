#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/linux/busy.h"
#include "platform/posix/descriptor.h"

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

// A folder's entries, read once; closed when it goes.
class Folder {
 public:
  // Opened relative to the folder at, as a path is given relative to the working folder.
  Folder(int at, const char* name)
      : _stream(open_stream(openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {}
  ~Folder() {
    if (_stream != nullptr)
      closedir(_stream);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  int descriptor() const { return _stream != nullptr ? dirfd(_stream) : -1; }
  // The next entry's name other than . and ..; nullptr at the end or when it could not be opened.
  const char* next() {
    while (_stream != nullptr) {
      const dirent* entry = readdir(_stream);
      if (entry == nullptr)
        return nullptr;
      if (std::string_view name = entry->d_name; name != "." && name != "..")
        return entry->d_name;
    }
    return nullptr;
  }

 private:
  static DIR* open_stream(int descriptor) {
    DIR* stream = descriptor >= 0 ? fdopendir(descriptor) : nullptr;
    if (stream == nullptr && descriptor >= 0)
      close(descriptor);
    return stream;
  }

  DIR* _stream;
};

// Read with plain calls: the camera's reading looks at every descriptor of every process, which
// the library's streams and paths would make several times slower.
std::optional<unsigned> owner_of(int process) {
  const Descriptor status(openat(process, "status", O_RDONLY | O_CLOEXEC));
  char text[2048];
  const ssize_t size = status ? read(status.get(), text, sizeof text - 1) : -1;
  if (size <= 0)
    return std::nullopt;
  text[size] = '\0';
  const char* line = std::strstr(text, "\nUid:");
  unsigned uid = 0;
  if (line == nullptr || std::sscanf(line + 5, "%u", &uid) != 1)
    return std::nullopt;
  return uid;
}

// Another user's descriptors, or a process that ended meanwhile, fail to read: none counts.
bool holds_camera(int process) {
  constexpr std::string_view CAMERA = "/dev/video";
  Folder descriptors(process, "fd");
  while (const char* fd = descriptors.next()) {
    char target[CAMERA.size()];
    const ssize_t size = readlinkat(descriptors.descriptor(), fd, target, sizeof target);
    if (size == static_cast<ssize_t>(CAMERA.size()) &&
        std::string_view(target, sizeof target) == CAMERA)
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
  Folder processes(AT_FDCWD, proc_root.c_str());
  if (processes.descriptor() < 0)
    return std::nullopt;
  const std::string own = std::to_string(own_pid);
  while (const char* name = processes.next()) {
    if (!numbered(name, "") || name == own)
      continue;
    const Descriptor process(
        openat(processes.descriptor(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (process && owner_of(process.get()) == uid && holds_camera(process.get()))
      return true;
  }
  return false;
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

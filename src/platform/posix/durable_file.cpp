/*
 * Reads regular files whole and replaces them so that a reader sees either the old content or the
 * new, never a mixture. A replacement is written to a locked temporary file beside the target,
 * synced, renamed over it, and then the folder is synced. The clean-up of leftovers depends on the
 * same naming prefix and the same flock: a temporary whose lock can be taken has no writer left.
 * Failures in reading and replacing are thrown as std::system_error carrying the errno, while the
 * clean-up passes over them silently.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>
#include <utility>

#include "platform/durable_file.h"
#include "platform/posix/descriptor.h"

namespace tessaloon::platform {

namespace {

[[noreturn]] void throw_errno(int error) {
  throw std::system_error(error, std::generic_category());
}

// The errno of the first failing write, or 0 once every byte is written.
int write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno != EINTR) {
      return errno;
    }
    // An interrupted write counts as zero bytes, so the loop repeats it with the same text.
    text.remove_prefix(written < 0 ? 0 : static_cast<std::size_t>(written));
  }
  return 0;
}

// An inode number is unique only within its device, so both have to match.
bool same_file(const struct stat& first, const struct stat& second) {
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the name still leads to the file open at descriptor.
bool still_named(int descriptor, const std::filesystem::path& name) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         same_file(opened, named);
}

// Shared by creation and clean-up, which must agree on it: "a.json" gives "a.json.tmp".
std::string temporary_prefix(const std::filesystem::path& target) {
  return target.filename().string() + ".tmp";
}

// A temporary file of this replacement's own, locked for as long as it is open, so that no clean-up
// of leftovers takes it. Whoever removed it between its creation and the lock makes us start over.
struct Temporary {
  std::filesystem::path name;
  Descriptor file;
};

// Stays in the target's folder because rename cannot cross file systems.
std::filesystem::path temporary_name(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string suffix = "-";
  // Sixteen digits use up all 64 bits, lowest four first: bits ending in 0x2A give a suffix
  // starting "-a2".
  for (std::uint64_t bits = random(), digit = 0; digit < 16; ++digit, bits >>= 4) {
    suffix += HEX_DIGITS[bits & 0xF];
  }
  return target.parent_path() / (temporary_prefix(target) + suffix);
}

Temporary create_temporary(const std::filesystem::path& target, mode_t mode) {
  while (true) {
    const std::filesystem::path name = temporary_name(target);
    const int opened =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // A name already taken is no failure; the next round draws another.
    if (opened < 0 && errno != EEXIST) {
      throw_errno(errno);
    }
    Temporary temporary{name, Descriptor(opened)};
    // Between open and flock a clean-up may lock and unlink the new file. The lock would then be
    // on a file without a name, and the later rename would fail, so the name is checked once the
    // lock is held.
    if (temporary.file && ::flock(opened, LOCK_EX) == 0 && still_named(opened, name)) {
      return temporary;
    }
  }
}

// The rename is an entry in the folder, so it survives a power loss for certain only after the
// folder itself is synced. An empty path means the current folder.
void sync_folder(const std::filesystem::path& folder) {
  const Descriptor handle(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle || ::fsync(handle.get()) != 0) {
    throw_errno(errno);
  }
}

// The permissions to copy, or nothing when there is no regular file to take them from.
std::optional<mode_t> permissions_of(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return status.st_mode & 07777;
}

}  // namespace

// Returns nothing only when the file does not exist; an empty file gives an empty string, and
// every other obstacle throws.
std::optional<std::string> read_regular_file(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    throw_errno(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    throw_errno(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  }
  // Non-blocking in case something else was put there since the look above.
  const Descriptor handle(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!handle) {
    throw_errno(errno);
  }
  // Checks the opened file itself, since the name may have led elsewhere at the first look.
  if (::fstat(handle.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw_errno(EINVAL);
  }
  std::string bytes;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(handle.get(), buffer, sizeof buffer);
    if (got == 0) {
      return bytes;
    }
    if (got < 0 && errno != EINTR) {
      throw_errno(errno);
    }
    bytes.append(buffer, got < 0 ? 0 : static_cast<std::size_t>(got));
  }
}

void replace_file(const std::filesystem::path& target, std::string_view text,
                  const std::filesystem::path& permissions_from) {
  // Read before the rename, as permissions_from may be the target itself.
  const std::optional<mode_t> mode = permissions_of(permissions_from);
  Temporary temporary = create_temporary(target, mode.value_or(0666));
  int error = write_all(temporary.file.get(), text);
  // The umask may have taken bits away at creation: 0664 under umask 022 becomes 0644. Without a
  // file to copy from, the umask's result stands.
  if (error == 0 && mode && ::fchmod(temporary.file.get(), *mode) != 0) {
    error = errno;
  }
  // Has to precede the rename, or a crash could leave the target's name on content that never
  // reached the disk.
  if (error == 0 && ::fsync(temporary.file.get()) != 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temporary.name.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.name.c_str());
    throw_errno(error);
  }
  // Closed after the rename: until then the lock keeps the clean-up of leftovers away.
  temporary.file.close();
  // A failure here still throws, although the target already has its new content.
  sync_folder(target.parent_path());
}

void remove_leftover_temporaries(const std::filesystem::path& target) {
  const std::string prefix = temporary_prefix(target);
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator(target.parent_path(), error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::filesystem::path& name = entry->path();
    struct stat status {};
    if (!name.filename().string().starts_with(prefix) || ::lstat(name.c_str(), &status) != 0 ||
        S_ISDIR(status.st_mode)) {
      continue;
    }
    // Links, pipes and sockets are removed without being opened; lstat looked at the link, not at
    // what it leads to.
    if (!S_ISREG(status.st_mode)) {
      ::unlink(name.c_str());
      continue;
    }
    const Descriptor leftover(
        ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    // A lock held elsewhere means a replacement is still running, so the file is left alone. The
    // name is checked again because unlink goes by name and could otherwise remove a different
    // file.
    if (leftover && ::flock(leftover.get(), LOCK_EX | LOCK_NB) == 0 &&
        still_named(leftover.get(), name)) {
      ::unlink(name.c_str());
    }
  }
}

}  // namespace tessaloon::platform

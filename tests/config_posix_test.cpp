/*
 * Stages saves that the system refuses and checks that the failure names the file and the reason
 * and leaves the folder as it was. One refusal comes from a file size limit, set in a forked child
 * because it would otherwise bind the test process; the other comes from a folder made read-only
 * by permission bits or, for root, by the immutable flag. Both tests save a default record, take a
 * snapshot, try a larger save through a helper that turns the failure into text, and compare the
 * text and a second snapshot.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "config_test_support.h"
#include "settings/config.h"

namespace tessaloon {
namespace {

using test_support::TempDir;

std::string failure_message(const std::filesystem::path& file, std::errc reason) {
  return "Cannot save the settings to " + file.string() + ": " +
         std::make_error_code(reason).message();
}

// What a save gives: its failure's message, or "saved".
std::string try_save(const Config& cfg, const std::filesystem::path& file) {
  // Only std::runtime_error becomes text; an exception of another kind passes on to the caller.
  try {
    save_config(cfg, file);
    return "saved";
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
}

// Runs body in a forked child and gives the text that it returned there.
std::string run_in_child(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::string text = body();
    const bool sent =
        ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[256];
  // The read returns 0 once no process holds the write end open, so the parent has to close its
  // own copy first or this loop would never end.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child exits with 0 only when its whole text went into the pipe, so a shortened text fails
  // here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return text;
}

Config large_record() {
  Config cfg = DEFAULT_CONFIG();
  // A thousand values of at least 15 bytes each in UTF-8 take the record far beyond the 1024 bytes
  // that the size limit allows.
  for (int index = 0; index < 1000; ++index) {
    cfg["enabled"]["extra" + std::to_string(index)] = "Пей воду";
  }
  return cfg;
}

TEST(ConfigSavePosix, FullDiskThrowsAndKeepsThePreviousFile) {
  const TempDir dir;
  save_config(DEFAULT_CONFIG(), dir / "config.json");
  const auto before = dir.snapshot();

  const std::string outcome = run_in_child([&] {
    // By default this signal ends the process; ignored, it lets the write fail with EFBIG, which
    // is the file_too_large expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit counts for regular files, not pipes, so the outcome can still be sent to the
    // parent.
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return try_save(large_record(), dir / "config.json");
  });

  EXPECT_EQ(outcome, failure_message(dir / "config.json", std::errc::file_too_large));
  EXPECT_EQ(dir.snapshot(), before);
}

// Root ignores permission bits, but not the immutable flag of the file system.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : _folder(folder) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(
          _folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      _reason = std::errc::permission_denied;
    } else if (set_immutable(true)) {
      _reason = std::errc::operation_not_permitted;
    }
  }
  // The immutable flag has to go first, because the permissions of an immutable folder cannot be
  // changed.
  ~ReadOnlyFolder() {
    if (_reason == std::errc::operation_not_permitted) {
      set_immutable(false);
    }
    std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
  }
  // A copy would make the folder writable again on its destruction, while the original still
  // counts on it.
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Why writing into the folder fails; nothing when it could not be made read-only.
  std::optional<std::errc> reason() const { return _reason; }

 private:
  bool set_immutable(bool on) {
    const int descriptor = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes one bit of the flags just read, so the folder keeps its others.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    return done;
  }

  std::filesystem::path _folder;
  std::optional<std::errc> _reason;
};

TEST(ConfigSavePosix, ReadOnlyFolderThrowsAndKeepsThePreviousFile) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "Tessaloon");
  const std::filesystem::path file = dir / "Tessaloon" / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  const auto before = dir.snapshot();

  // Declared after dir and so destroyed before it, which makes the folder writable again by the
  // time dir goes.
  const ReadOnlyFolder read_only(dir / "Tessaloon");
  if (!read_only.reason()) {
    GTEST_SKIP() << "this file system cannot make a folder read-only for root";
  }
  EXPECT_EQ(try_save(large_record(), file), failure_message(file, *read_only.reason()));
  EXPECT_EQ(dir.snapshot(), before);
}

}  // namespace
}  // namespace tessaloon

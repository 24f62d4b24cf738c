/*
 * Puts saving and loading through conditions of a Linux file system: a file size limit, a folder
 * that refuses writes, FIFOs, held locks, links and a full tmpfs. A save's outcome is turned into
 * text, which can come back from a child process and be compared with the expected message as a
 * whole. Steps that could block for ever or that change process-wide limits run in such a child.
 * Tests of failed saves take a snapshot of the folder first and require the same snapshot
 * afterwards.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "settings/config.h"
#include "support/child_process.h"
#include "support/config_files.h"

namespace tessaloon {
namespace {

using test::fill_disk;
using test::read_bytes;
using test::run_in_child;
using test::TempDir;
using test::with_small_tmpfs;
using test::write_bytes;

// Builds the full text, so a test that compares with it pins both the path and the system's
// reason. The path is the one given to the save.
std::string failure_message(const std::filesystem::path& file, std::errc reason) {
  return "Cannot save the settings to " + file.string() + ": " +
         std::make_error_code(reason).message();
}

// What a save gives: its failure's message, or "saved".
std::string try_save(const Config& cfg, const std::filesystem::path& file) {
  // The result is a string because a child process cannot throw into its parent. Exceptions not
  // derived from std::runtime_error are not turned into text and pass through.
  try {
    save_config(cfg, file);
    return "saved";
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
}

// Each value takes 15 bytes in UTF-8 (seven Cyrillic letters of two bytes and a space), so the
// thousand values alone take 15000 bytes, far more than the 1024 the size limit test allows.
Config large_record() {
  Config cfg = DEFAULT_CONFIG();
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
    // By default SIGXFSZ ends the process that writes past its size limit. Once it is ignored, the
    // write fails with EFBIG instead, which the save can report as file_too_large.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both 1024 bytes. They hold for the whole process, so they are set
    // in the child, where they cannot disturb the other tests. The first save was made before,
    // without a limit.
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
  // Picks the protection that works for the current user and records the error it causes. If root
  // cannot set the flag, as on a file system without it, the reason stays empty and the test is
  // skipped.
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : _folder(folder) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(
          _folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      // Missing permission bits give EACCES, while the immutable flag gives EPERM, so the expected
      // message differs between an ordinary user and root.
      _reason = std::errc::permission_denied;
    } else if (set_immutable(true)) {
      _reason = std::errc::operation_not_permitted;
    }
  }
  // The flag has to go first: an immutable folder also refuses a change of its permissions.
  // Without this clean-up the files inside could not be deleted.
  ~ReadOnlyFolder() {
    if (_reason == std::errc::operation_not_permitted) {
      set_immutable(false);
    }
    std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
  }
  // A copy would lift the protection when it is destroyed, while the original still counts on it.
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Why writing into the folder fails; nothing when it could not be made read-only.
  std::optional<std::errc> reason() const { return _reason; }

 private:
  // Reads the flags, changes one bit and writes them back, so the folder's other flags survive. If
  // reading fails, flags is still 0, and the check of done keeps that value from being written.
  // Gives false when a step fails.
  bool set_immutable(bool on) {
    const int descriptor = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    return done;
  }

  std::filesystem::path _folder;
  // Also tells the destructor which protection to undo: operation_not_permitted means that the
  // immutable flag was set.
  std::optional<std::errc> _reason;
};

TEST(ConfigSavePosix, ReadOnlyFolderThrowsAndKeepsThePreviousFile) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "Tessaloon");
  const std::filesystem::path file = dir / "Tessaloon" / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  const auto before = dir.snapshot();

  // Declared after dir and so destroyed before it, which makes the folder writable again by the
  // time the temporary folder goes away.
  const ReadOnlyFolder read_only(dir / "Tessaloon");
  if (!read_only.reason()) {
    GTEST_SKIP() << "this file system cannot make a folder read-only for root";
  }
  EXPECT_EQ(try_save(large_record(), file), failure_message(file, *read_only.reason()));
  EXPECT_EQ(dir.snapshot(), before);
}

// Looks at the entry itself without opening it, so the check cannot block. A link that leads to a
// FIFO does not count.
bool is_a_fifo(const std::filesystem::path& file) {
  return std::filesystem::symlink_status(file).type() == std::filesystem::file_type::fifo;
}

TEST(ConfigHostileFiles, FifoInPlaceOfTheFileGivesTheDefaultsAndASaveErrorWithoutWaiting) {
  const TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "config.json").c_str(), 0600), 0);

  // A plain open of a FIFO waits until its other end is opened, and nobody opens it here. Load and
  // save both have to notice the file type without such a wait.
  const std::string outcome = run_in_child([&] {
    const bool defaults = load_config(dir / "config.json").dump() == DEFAULT_CONFIG().dump();
    return std::string(defaults ? "defaults" : "not the defaults") + "; " +
           try_save(DEFAULT_CONFIG(), dir / "config.json");
  });

  EXPECT_EQ(outcome, "defaults; Cannot save the settings to " + (dir / "config.json").string() +
                         ": not a regular file");
  EXPECT_TRUE(is_a_fifo(dir / "config.json"));
}

TEST(ConfigHostileFiles, LeftoversAtTemporaryNamesAreRemovedUnopened) {
  const TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "config.json.tmp").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "config.json.tmp-0123456789abcdef").c_str(), 0600), 0);
  // These stand for files of a save that was cut off, next to the two FIFOs above. No process
  // holds a lock on them.
  write_bytes(dir / "config.json.tmp-killed", "{\"paus");
  write_bytes(dir / "config.json.bak.tmp-killed", "{\"paus");
  // This text is not valid JSON, so the save keeps a copy of it. That is why config.json.bak is
  // expected beside the new file.
  write_bytes(dir / "config.json", "{,");

  EXPECT_EQ(run_in_child([&] { return try_save(DEFAULT_CONFIG(), dir / "config.json"); }), "saved");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"config.json", "config.json.bak"}));
  EXPECT_EQ(read_bytes(dir / "config.json"), serialize_config(DEFAULT_CONFIG()));
}

TEST(ConfigHostileFiles, ATemporaryFileStillBeingWrittenIsLeftAlone) {
  const TempDir dir;
  const std::filesystem::path live = dir / "config.json.tmp-live";
  write_bytes(live, "{");
  const int writer = ::open(live.c_str(), O_WRONLY | O_CLOEXEC);
  // The lock marks the file as in use. An flock belongs to the open file description, so it also
  // conflicts with a second open in this same process, and no child is needed.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  save_config(DEFAULT_CONFIG(), dir / "config.json");
  EXPECT_TRUE(std::filesystem::exists(live));
  ::close(writer);
  // Closing the descriptor released the lock, so the same file now counts as a leftover and the
  // next save removes it.
  save_config(DEFAULT_CONFIG(), dir / "config.json");
  EXPECT_FALSE(std::filesystem::exists(live));
}

TEST(ConfigHostileFiles, SaveKeepsThePermissionsOfTheFileAndItsCopy) {
  // Under the usual umask of 022 a newly created file would lose the group write bit of 0664, and
  // default rights could widen 0600. Matching all three modes takes more than creating a new file.
  for (const auto mode :
       {std::filesystem::perms(0600), std::filesystem::perms(0640), std::filesystem::perms(0664)}) {
    const TempDir dir;
    write_bytes(dir / "config.json", "not a record");
    std::filesystem::permissions(dir / "config.json", mode);

    save_config(DEFAULT_CONFIG(), dir / "config.json");
    EXPECT_EQ(std::filesystem::status(dir / "config.json").permissions(), mode);
    EXPECT_EQ(std::filesystem::status(dir / "config.json.bak").permissions(), mode);
  }
}

TEST(ConfigHostileFiles, SaveWritesThroughALinkAndKeepsIt) {
  for (const bool relative : {true, false}) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "Tessaloon");
    std::filesystem::create_directory(dir / "dotfiles");
    write_bytes(dir / "dotfiles" / "tessaloon.json", "{}");
    // A relative link is resolved from the folder that holds it, not from the working directory:
    // ../dotfiles starts at Tessaloon.
    const std::filesystem::path link_text =
        relative ? std::filesystem::path("../dotfiles/tessaloon.json")
                 : dir / "dotfiles" / "tessaloon.json";
    std::filesystem::create_symlink(link_text, dir / "Tessaloon" / "config.json");

    save_config(DEFAULT_CONFIG(), dir / "Tessaloon" / "config.json");
    // Renaming a new file over the link would replace the link itself. The text of the link is
    // therefore checked as well as the bytes of its target.
    EXPECT_EQ(std::filesystem::read_symlink(dir / "Tessaloon" / "config.json"), link_text);
    EXPECT_EQ(read_bytes(dir / "dotfiles" / "tessaloon.json"), serialize_config(DEFAULT_CONFIG()));
  }
}

TEST(ConfigHostileFiles, FullDiskKeepsTheFileAndAnOlderCopyWhole) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  const std::string outcome = with_small_tmpfs(dir.path(), [&] {
    // The trailing comma makes the file unreadable, so a save would want to put it in place of the
    // older copy. When the disk is full, neither of the two may be lost or cut short.
    write_bytes(file, "{\"paused\": true,}");
    write_bytes(dir / "config.json.bak", serialize_config(DEFAULT_CONFIG()));
    // The disk is filled after both files exist and before the snapshot, so whatever fills it is
    // part of both snapshots.
    fill_disk(dir.path());
    auto before = dir.snapshot();
    const std::string result = try_save(large_record(), file);
    return result + (dir.snapshot() == before ? "; unchanged" : "; changed");
  });
  // The prefix is six characters long, so substr(6) leaves the bare reason for the skip message.
  if (outcome.starts_with("skip: ")) {
    GTEST_SKIP() << outcome.substr(6);
  }
  EXPECT_EQ(outcome, failure_message(file, std::errc::no_space_on_device) + "; unchanged");
}

}  // namespace
}  // namespace tessaloon

/*
 * Checks the history export on Linux when the history or standard output is awkward: not a regular
 * file, an output that refuses data, a folder that cannot be written. Each export runs in a child
 * process, because the cases close or redirect standard output and change mounts, which must not
 * reach the test runner. The child hands back one string with the exit status, a newline and the
 * standard error text. A setup that the machine does not permit gives a string starting with
 * "skip: " instead, which the tests look for before comparing.
 */
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "command_line.h"
#include "history/history.h"
#include "paths.h"
#include "platform/console.h"
#include "platform/local_time.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/history_rows.h"

namespace tessaloon {
namespace {

namespace fs = std::filesystem;
using platform::ConsoleStream;

// The export run in a child after prepare has set up its standard output there: the status, then
// what it wrote to standard error.
std::string export_in_child(const fs::path& file, const std::function<std::string()>& prepare,
                            const std::function<std::string(const std::function<std::string()>&)>&
                                in_child = test::run_in_child) {
  return in_child([&]() -> std::string {
    // A non-empty result from prepare ends the child's work here and becomes the outcome, which is
    // how a "skip: " text reaches the test.
    if (std::string failed = prepare(); !failed.empty()) {
      return failed;
    }
    std::string err;
    const StreamWriter write = [&](ConsoleStream stream, std::string_view text) {
      // Errors are collected in memory for the outcome, while rows go to the real descriptor. The
      // result of that write is returned to the export, so a refused write is seen as one.
      if (stream == ConsoleStream::err) {
        err += text;
        return true;
      }
      return platform::write_to_stream(stream, text);
    };
    // Only the folder is passed, so the history in it has to be called HISTORY_FILE_NAME.
    const auto status = carry_out(CommandLine{Invocation::export_history},
                                  {file.parent_path(), write, as_written, std::chrono::seconds(1), {}});
    // A clean export gives "0\n"; -1 would mean carry_out returned no status.
    return std::to_string(status.value_or(-1)) + "\n" + err;
  });
}

// Puts the file on standard output.
std::string output_to(const fs::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // dup2 makes descriptor 1 refer to the file, so the original descriptor is no longer needed
  // afterwards.
  if (descriptor < 0 || ::dup2(descriptor, STDOUT_FILENO) < 0) {
    return "skip: cannot open " + file.string();
  }
  ::close(descriptor);
  // Empty means ready, as export_in_child expects of prepare.
  return {};
}

// Keeps a history under the name the export looks for, in a folder of its own for each test.
class ExportPosix : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path file = dir.path() / HISTORY_FILE_NAME;

  // Enough rows for several pieces of output.
  void write_rows() {
    History history({file,
                     1743336000,
                     platform::to_local_tm,
                     {},
                     nullptr,
                     HISTORY_BUSY_TIMEOUT,
                     test::nothing_in_background});
    // A row comes to about 70 bytes of CSV, so 3000 of them make some 200 kB.
    for (std::uint64_t id = 0; id < 3000; ++id) {
      history.record_shown(id, 1743336000, "eye", "Взгляд вдаль", "toast");
    }
  }
};

// SQLite would wait on a FIFO for a writer, and read a device as an empty history.
TEST_F(ExportPosix, WhatIsNoRegularFileIsRefusedAtOnce) {
  // The export takes a folder and a fixed file name, so each kind of file needs its own folder.
  for (const char* name : {"fifo", "device"}) {
    fs::create_directory(dir / name);
  }
  const fs::path fifo = dir / "fifo" / HISTORY_FILE_NAME;
  const fs::path device = dir / "device" / HISTORY_FILE_NAME;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A link to the device, so the check has to look at what the path leads to, not at the link.
  fs::create_symlink("/dev/null", device);
  for (const fs::path& history : {fifo, device}) {
    SCOPED_TRACE(history);
    // Nothing to prepare: the refusal comes before any row, and the child's own output will do.
    const std::string outcome = export_in_child(history, [] { return std::string(); });
    EXPECT_EQ(outcome, "1\nTessaloon: история " + history.string() +
                           " — не обычный файл; её не выгрузить.\n");
  }
}

TEST_F(ExportPosix, AnOutputThatRefusesTheRowsIsToldWithStatusOne) {
  write_rows();
  const std::string told =
      "1\nTessaloon: не удалось записать историю в стандартный вывод (закрыт, полон или диск "
      "заполнен); выведено не всё.\n";
  // Serves as the mount point of the small file system, so that filling it leaves the history and
  // the real disk alone.
  const fs::path small = dir / "small";
  fs::create_directory(small);
  // in_child differs by case because the full disk needs its mount in place around the whole child
  // body.
  struct Case {
    const char* what;
    std::function<std::string()> prepare;
    std::function<std::string(const std::function<std::string()>&)> in_child;
  };
  const std::vector<Case> cases = {
      {"closed",
       [] {
         ::close(STDOUT_FILENO);
         // A new descriptor takes the lowest free number. Without this call the next file opened,
         // perhaps the history itself, could become descriptor 1 and receive the rows.
         platform::open_missing_standard_descriptors();
         return std::string();
       },
       test::run_in_child},
      {"/dev/full", [] { return output_to("/dev/full"); }, test::run_in_child},
      {"a full disk",
       [&] {
         // Filled before the output file is made, so no room is left for the rows.
         test::fill_disk(small);
         return output_to(small / "history.csv");
       },
       [&](const std::function<std::string()>& body) {
         return test::with_small_tmpfs(small, body);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string outcome = export_in_child(file, c.prepare, c.in_child);
    // A case that cannot be set up is printed and passed over, so that the remaining ones still
    // run.
    if (outcome.starts_with("skip: ")) {
      std::cout << c.what << ": " << outcome << "\n";
      continue;
    }
    EXPECT_EQ(outcome, told);
  }
}

// Puts standard output on csv, in a mount namespace where the folder is read-only.
std::string output_from_read_only_folder(const fs::path& folder, const fs::path& csv) {
  // The order matters. A mount namespace of its own comes first, then private propagation so that
  // nothing spreads outside it. Binding the folder onto itself makes it a mount point, and only
  // then can a remount turn that one mount read-only. Any step may need rights the machine does
  // not give, hence the skip.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return "skip: a read-only mount is not permitted here";
  }
  return output_to(csv);
}

// Read-only, SQLite still reads the -wal the running copy keeps, without writing beside it; a file
// in WAL mode copied without its -wal and -shm, for which SQLite can make no -shm there, as well.
TEST_F(ExportPosix, AFolderThatCannotBeWrittenStillExports) {
  for (const bool without_companions : {false, true}) {
    SCOPED_TRACE(without_companions ? "a file in WAL mode copied alone"
                                    : "the running copy writes");
    // Clears the file of the round before; removing a missing file is no error.
    fs::remove(file);
    History running({file,
                     1743336000,
                     platform::to_local_tm,
                     {},
                     nullptr,
                     HISTORY_BUSY_TIMEOUT,
                     test::nothing_in_background});
    running.record_shown(1, 1743336000, "eye", "Взгляд вдаль", "toast");
    if (without_companions) {
      running.close();  // all its rows are in the file itself then
      fs::remove(file.string() + "-wal");
      fs::remove(file.string() + "-shm");
    }
    // Outside the read-only folder, because the output must still be writable. The process id
    // keeps parallel runs apart.
    const fs::path csv =
        fs::temp_directory_path() / ("tessaloon-export-" + std::to_string(::getpid()));
    const std::string outcome = export_in_child(
        file, [&]() -> std::string { return output_from_read_only_folder(dir.path(), csv); });
    // Read and removed before the skip is decided, so the file is not left behind either way.
    const std::string rows = test::read_bytes(csv);
    fs::remove(csv);
    if (outcome.starts_with("skip: ")) {
      // Drops the six characters of "skip: ". This leaves the whole test, so the second round is
      // not tried either.
      GTEST_SKIP() << outcome.substr(6);
    }
    EXPECT_EQ(outcome, "0\n");
    // No outcome was recorded for this reminder, so the last column says none.
    EXPECT_NE(rows.find(",eye,Взгляд вдаль,toast,none\r\n"), std::string::npos) << rows;
  }
}

}  // namespace
}  // namespace tessaloon

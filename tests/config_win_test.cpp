/*
 * Checks how a save copes with other handles open on the file that it replaces. Loads by the
 * program itself, repeated on a second thread, must never make a save fail. A foreign handle that
 * shares no deletion is waited for when it closes during the save; when it stays open, the save
 * throws and the folder keeps its content.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "config_test_support.h"
#include "settings/config.h"

namespace tessaloon {
namespace {

using test_support::read_bytes;
using test_support::TempDir;

bool saving_now(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Only the beginning of the name is compared, so whatever follows the prefix does not matter.
    if (entry.path().filename().string().starts_with("config.json.tmp")) {
      return true;
    }
  }
  return false;
}

// A handle like an editor's or a scanner's: reading, sharing no deletion, so no rename replaces
// the file while it is open.
HANDLE open_unshared(const std::filesystem::path& file) {
  return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ConfigSaveWindows, OurOwnReaderNeverMakesASaveFail) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      load_config(file);
    }
  });

  int failed = 0;
  Config cfg = DEFAULT_CONFIG();
  for (int save = 0; save < 300; ++save) {
    // Alternates the value, so that each save writes a record different from the one before; the
    // last, save 299, writes false.
    cfg["paused"] = save % 2 == 0;
    try {
      save_config(cfg, file);
    } catch (const SaveError&) {
      // Counted instead of let out: leaving the test while the reader is still joinable would end
      // the process.
      ++failed;
    }
  }
  stop = true;
  reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(read_bytes(file), serialize_config(cfg));
}

TEST(ConfigSaveWindows, AForeignHandleClosedDuringTheSaveIsWaitedFor) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  const HANDLE editor = open_unshared(file);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  // Closes the handle once the save is under way and has met it.
  std::thread closer([&] {
    // The handle was opened before this thread started, so the save meets it open however late the
    // temporary file is seen.
    while (!saving_now(dir)) {
      std::this_thread::yield();
    }
    CloseHandle(editor);
  });

  Config cfg = DEFAULT_CONFIG();
  cfg["paused"] = true;
  // An EXPECT, not an ASSERT, so that a failure still reaches the join below.
  EXPECT_NO_THROW(save_config(cfg, file));
  closer.join();
  EXPECT_EQ(read_bytes(file), serialize_config(cfg));
}

TEST(ConfigSaveWindows, AHandleHeldOnFailsTheSaveAndKeepsTheFile) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  const auto before = dir.snapshot();
  const HANDLE editor = open_unshared(file);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);

  Config cfg = DEFAULT_CONFIG();
  cfg["paused"] = true;
  EXPECT_THROW(save_config(cfg, file), SaveError);
  // Closed before dir goes out of scope, since the handle would keep the file from being deleted.
  CloseHandle(editor);
  EXPECT_EQ(dir.snapshot(), before);
}

}  // namespace
}  // namespace tessaloon

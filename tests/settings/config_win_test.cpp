/*
 * Tests how saving and loading on Windows get on with file handles that are held open elsewhere.
 * Windows refuses an open or a rename that conflicts with the sharing flags of an open handle, so
 * the tests hold one from CreateFileW while calling save_config or load_config. A short conflict
 * must be waited out; a lasting one must fail the save and keep the file.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "settings/config.h"
#include "support/config_files.h"

namespace tessaloon {
namespace {

using test::read_bytes;
using test::TempDir;

bool saving_now(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("config.json.tmp")) {
      return true;
    }
  }
  return false;
}

// A reading handle sharing everything but deletion, like an editor's or a scanner's: no rename
// replaces the file while it is open.
constexpr DWORD EDITOR_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;
// How the program's own reads open the file.
constexpr DWORD OWN_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_for_reading(const std::filesystem::path& file, DWORD sharing) {
  return CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ConfigSaveWindows, AReaderClosedDuringTheSaveIsWaitedFor) {
  for (const DWORD sharing : {EDITOR_SHARING, OWN_SHARING}) {
    const TempDir dir;
    const std::filesystem::path file = dir / "config.json";
    save_config(DEFAULT_CONFIG(), file);
    const HANDLE reader = open_for_reading(file, sharing);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Closes the handle once the save is under way and has met it.
    std::thread closer([&] {
      // Ends only when the save makes a file whose name starts with config.json.tmp, so a new name
      // for it there needs one in saving_now too.
      while (!saving_now(dir)) {
        std::this_thread::yield();
      }
      CloseHandle(reader);
    });

    Config cfg = DEFAULT_CONFIG();
    cfg["paused"] = true;
    // Catching an exception here lets closer be joined; leaving the scope with a joinable thread
    // would end the program.
    EXPECT_NO_THROW(save_config(cfg, file)) << "sharing " << sharing;
    closer.join();
    EXPECT_EQ(read_bytes(file), serialize_config(cfg)) << "sharing " << sharing;
  }
}

TEST(ConfigSaveWindows, LoadingWhileAnotherProgramWritesOrDeletesTheFile) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  Config paused = DEFAULT_CONFIG();
  paused["paused"] = true;
  save_config(paused, file);
  // Open for writing and deletion, this handle lets in just those readers that share both, so
  // load_config has to pass both flags. The record is paused so that falling back to the defaults
  // would show.
  const HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE | DELETE, OWN_SHARING, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(load_config(file).dump(), paused.dump()) << "the read was refused";
  CloseHandle(writer);
}

TEST(ConfigSaveWindows, AHandleHeldOnFailsTheSaveAndKeepsTheFile) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  const auto before = dir.snapshot();
  const HANDLE editor = open_for_reading(file, EDITOR_SHARING);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);

  Config cfg = DEFAULT_CONFIG();
  cfg["paused"] = true;
  // The handle stays open throughout, so the save has to give up by itself.
  EXPECT_THROW(save_config(cfg, file), SaveError);
  CloseHandle(editor);
  EXPECT_EQ(dir.snapshot(), before);
}

}  // namespace
}  // namespace tessaloon

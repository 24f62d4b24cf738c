/*
 * Checks that a save cut short by a kill leaves a whole record behind. A forked child keeps saving
 * two records in turn to one file; the parent kills it after a random delay, loads the file and
 * compares the result with both. The delays are drawn from the measured time of two saves, so that
 * kills can land at different points of the writing.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "config_test_support.h"
#include "settings/config.h"

namespace tessaloon {
namespace {

using test_support::TempDir;

// The count sets the record's length. Records of 20 and 100 entries with different texts make a
// cut or mixed file unlike either.
Config record_with_extras(int count, const std::string& text) {
  Config cfg = DEFAULT_CONFIG();
  cfg["paused"] = text;
  for (int index = 0; index < count; ++index) {
    cfg["enabled"]["extra" + std::to_string(index)] = text;
  }
  return cfg;
}

// Starts a child that saves the two records in turn until killed; returns once it is saving.
pid_t start_saving(const Config& first, const Config& second, const std::filesystem::path& file) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    // Sent before the first save, so the parent's delay starts about when the saving does. If the
    // write fails, the loop is skipped and the child exits with 1.
    const bool told = ::write(ready[1], "!", 1) == 1;
    try {
      while (told) {
        save_config(first, file);
        save_config(second, file);
      }
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(ready[1]);
  // With the parent's own write end closed, a child that dies early gives end of file here, and
  // the read does not wait forever.
  char signal_byte = 0;
  EXPECT_EQ(::read(ready[0], &signal_byte, 1), 1);
  ::close(ready[0]);
  return child;
}

TEST(ConfigSaveFault, SaveKilledAnywhereLeavesTheOldOrTheNewRecord) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  const Config old_record = record_with_extras(20, "old");
  const Config new_record = record_with_extras(100, "Новая запись");
  const std::string old_text = old_record.dump();
  const std::string new_text = new_record.dump();
  // Kills spread over the child's first two saves, however fast this build saves.
  const auto started = std::chrono::steady_clock::now();
  save_config(new_record, file);
  // Saved last, so the file already holds a complete record if the first kill comes before any
  // save by the child.
  save_config(old_record, file);
  const auto two_saves = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::int64_t> delay_us(0, two_saves.count());
  int killed_while_writing = 0;

  for (int round = 0; round < 200; ++round) {
    const pid_t child = start_saving(new_record, old_record, file);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that exits by itself had a failed save or pipe write, so its round would prove
    // nothing about kills.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself in round " << round;

    // A temporary file left behind is taken as the sign that the kill came in the middle of a
    // save.
    killed_while_writing += std::filesystem::exists(dir / "config.json.tmp") ? 1 : 0;
    const std::string loaded = load_config(file).dump();
    ASSERT_TRUE(loaded == old_text || loaded == new_text) << "round " << round;
  }
  // Otherwise the kills all missed the saves and the test showed nothing.
  EXPECT_GT(killed_while_writing, 0);
}

}  // namespace
}  // namespace tessaloon

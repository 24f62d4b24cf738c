#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/config.h"
#include "support/config_files.h"

namespace tessaloon {
namespace {

using test::read_bytes;
using test::TempDir;

Config record_with_extras(int count, const std::string& text) {
  Config cfg = DEFAULT_CONFIG();
  cfg["paused"] = text;
  for (int index = 0; index < count; ++index) {
    cfg["enabled"]["extra" + std::to_string(index)] = text;
  }
  return cfg;
}

struct Saver {
  pid_t pid;
  int progress;  // one byte per save when asked for, else -1
};

// Starts a child that saves the two records in turn until killed, past any failed save; returns
// once it is saving.
Saver start_saving(const Config& first, const Config& second, const std::filesystem::path& file,
                   bool with_progress = false) {
  int channel[2];
  EXPECT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGPIPE, SIG_IGN);
    const bool told = ::write(channel[1], "!", 1) == 1;
    while (told) {
      for (const Config* record : {&first, &second}) {
        try {
          save_config(*record, file);
        } catch (const std::exception&) {
        }
        if (with_progress) {
          (void)::write(channel[1], "s", 1);
        }
      }
    }
    ::_exit(1);
  }
  ::close(channel[1]);
  char signal_byte = 0;
  EXPECT_EQ(::read(channel[0], &signal_byte, 1), 1);
  if (!with_progress) {
    ::close(channel[0]);
    return {child, -1};
  }
  ::fcntl(channel[0], F_SETFL, O_NONBLOCK);
  return {child, channel[0]};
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
  save_config(old_record, file);
  const auto two_saves = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::int64_t> delay_us(0, two_saves.count());
  int killed_while_writing = 0;

  for (int round = 0; round < 200; ++round) {
    const pid_t child = start_saving(new_record, old_record, file).pid;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself in round " << round;

    killed_while_writing += dir.names().size() > 1 ? 1 : 0;
    const std::string loaded = load_config(file).dump();
    ASSERT_TRUE(loaded == old_text || loaded == new_text) << "round " << round;
  }
  // Otherwise the kills all missed the saves and the test showed nothing.
  EXPECT_GT(killed_while_writing, 0);
  save_config(old_record, file);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.json"}) << "a leftover stayed";
}

// Two programs on one settings file (two folders linking to it, or a copy that got past the
// instance check): no reader may ever see anything but one whole record.
TEST(ConfigSaveFault, TwoWritersAtOnceNeverLeaveAnythingButAWholeRecord) {
  const TempDir dir;
  const std::filesystem::path file = dir / "config.json";
  const Config first = record_with_extras(50, "first");
  const Config second = record_with_extras(80, "второй");
  save_config(first, file);
  const Saver writers[] = {start_saving(first, second, file, true),
                           start_saving(second, first, file, true)};
  const std::string texts[] = {serialize_config(first), serialize_config(second)};

  int torn = 0;
  for (int saves = 0; saves < 1000;) {
    const std::string text = read_bytes(file);
    torn += text == texts[0] || text == texts[1] ? 0 : 1;
    char done[64];
    for (const Saver& writer : writers) {
      saves += static_cast<int>(std::max<ssize_t>(::read(writer.progress, done, sizeof done), 0));
    }
  }
  for (const Saver& writer : writers) {
    ::kill(writer.pid, SIGKILL);
    ::waitpid(writer.pid, nullptr, 0);
    ::close(writer.progress);
  }
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace tessaloon

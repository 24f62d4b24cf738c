/*
 * Saves settings records into temporary folders and checks the bytes written, what else lies in
 * the folder afterwards, and how failures are reported. The first tests call save_config on real
 * files and compare the result with serialize_config. The SharedConfig tests pass a save function
 * of their own instead, so that they can hold a save at a gate or make it fail while other updates
 * go on. The parameterized tests at the end prepare a place that cannot be saved to, take a
 * snapshot, and expect a SaveError with the folder unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system.h"
#include "settings/config.h"
#include "support/config_files.h"
#include "support/gate.h"

namespace tessaloon {
namespace {

using test::expect_same_record;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

// Differs from the defaults in an interval, a text under a non-ASCII key the defaults lack, and a
// top-level switch, so a save that drops or re-encodes one of these shows in the comparison.
Config sample_record() {
  Config cfg = DEFAULT_CONFIG();
  cfg["intervals_min"]["eye"] = 25;
  cfg["enabled"]["заметка"] = "Пей воду";
  cfg["paused"] = true;
  return cfg;
}

TEST(ConfigSave, WritesTheLayoutSameBytesEachTimeAndNothingElse) {
  const TempDir dir;
  const Config cfg = sample_record();
  const std::string record_before = cfg.dump();

  save_config(cfg, dir / "config.json");
  const std::string first = read_bytes(dir / "config.json");
  save_config(cfg, dir / "config.json");

  EXPECT_EQ(first, serialize_config(cfg));
  EXPECT_EQ(read_bytes(dir / "config.json"), first);
  EXPECT_EQ(cfg.dump(), record_before);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.json"});
  expect_same_record(load_config(dir / "config.json"), cfg);
}

TEST(ConfigSave, ReplacesTheWholeFileAndALeftoverTemporaryFile) {
  const TempDir dir;
  const std::string long_text(10000, ' ');
  // Both old files are 10002 bytes, far longer than the default text, so writing over them without
  // cutting them off would leave blanks behind. This one still parses as JSON, hence no .bak is
  // expected below.
  write_bytes(dir / "config.json", "{}" + long_text);
  write_bytes(dir / "config.json.tmp", long_text + "{}");

  save_config(DEFAULT_CONFIG(), dir / "config.json");

  EXPECT_EQ(read_bytes(dir / "config.json"), serialize_config(DEFAULT_CONFIG()));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.json"});
}

TEST(ConfigSave, KeepsAFileThatDoesNotLoadBesideItOnce) {
  const TempDir dir;
  const std::string hand_edited = "{\n  \"paused\": true,\n}\n";
  write_bytes(dir / "config.json", hand_edited);

  save_config(sample_record(), dir / "config.json");
  EXPECT_EQ(read_bytes(dir / "config.json.bak"), hand_edited);
  EXPECT_EQ(read_bytes(dir / "config.json"), serialize_config(sample_record()));

  // The file now loads, so a later save leaves the copy of the hand edit alone.
  save_config(DEFAULT_CONFIG(), dir / "config.json");
  EXPECT_EQ(read_bytes(dir / "config.json.bak"), hand_edited);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"config.json", "config.json.bak"}));
}

TEST(ConfigSave, MakesNoCopyOfAFileThatLoads) {
  const TempDir dir;
  write_bytes(dir / "config.json", R"({"paused": true})");
  save_config(DEFAULT_CONFIG(), dir / "config.json");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.json"});
}

// Here just the last folder of the path is missing and is made again; with its parent gone too,
// the save fails, as folder_and_its_parent_gone expects.
TEST(ConfigSave, MakesAgainASettingsFolderDeletedMeanwhile) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "Tessaloon");
  const std::filesystem::path file = dir / "Tessaloon" / "config.json";
  save_config(DEFAULT_CONFIG(), file);
  std::filesystem::remove_all(dir / "Tessaloon");

  save_config(sample_record(), file);
  EXPECT_EQ(read_bytes(file), serialize_config(sample_record()));
}

TEST(ConfigSave, FailureGivesTheReasonWithoutTheFile) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "config.json");
  try {
    save_config(DEFAULT_CONFIG(), dir / "config.json");
    ADD_FAILURE() << "saved over a folder";
  } catch (const SaveError& failure) {
    EXPECT_EQ(failure.what(), "Cannot save the settings to " + (dir / "config.json").string() +
                                  ": " + failure.reason());
    EXPECT_EQ(failure.reason().find(dir.path().string()), std::string::npos);
    EXPECT_FALSE(failure.reason().empty());
  }
}

// A save that waits (a slow disk, a file another program holds open) until its gate opens.
class HeldSave {
 public:
  // Passes the gate before taking the lock, so saved() can still be called while a save is held
  // up.
  void operator()(const std::string& text, const std::filesystem::path&) {
    gate.pass();
    std::lock_guard lock(_mutex);
    _saved.push_back(text);
  }
  std::vector<std::string> saved() {
    std::lock_guard lock(_mutex);
    return _saved;
  }

  test::Gate gate;

 private:
  std::mutex _mutex;
  std::vector<std::string> _saved;
};

TEST(SharedConfig, ASlowSaveHoldsNoReaderAndTextsAreSavedInTheOrderMade) {
  HeldSave disk;
  // Passed by reference because the mutex makes HeldSave uncopyable, and because the texts are
  // read from this same object afterwards.
  SharedConfig shared(DEFAULT_CONFIG(), "config.json", std::ref(disk));
  std::thread first([&] { shared.update([](Config& record) { record["paused"] = true; }); });
  disk.gate.wait_until_someone_waits();

  EXPECT_TRUE(shared.try_read().has_value()) << "a reader waits on the disk";
  std::thread second([&] { shared.update([](Config& record) { record["autostart"] = true; }); });
  // Waits until the second change is in the record while the first save is still held. Opening the
  // gate earlier could let the first save finish before the second text is made, and the order
  // would go untested.
  while (!shared.read().cfg["autostart"].get<bool>()) {
    std::this_thread::yield();
  }
  disk.gate.open();
  first.join();
  second.join();

  Config paused = DEFAULT_CONFIG();
  paused["paused"] = true;
  Config both = paused;
  both["autostart"] = true;
  // The first text must lack autostart although the record already had it when the gate opened: it
  // is made at the time of its own update, not when the disk is ready.
  EXPECT_EQ(disk.saved(),
            (std::vector<std::string>{serialize_config(paused), serialize_config(both)}));
}

TEST(SharedConfig, AFailedSaveLetsTheNextOneThrough) {
  int calls = 0;
  SharedConfig shared(DEFAULT_CONFIG(), "config.json",
                      [&](const std::string&, const std::filesystem::path& file) {
                        if (++calls == 1) {
                          throw SaveError(file.string(), "disk full");
                        }
                      });
  EXPECT_THROW(shared.update([](Config& record) { record["paused"] = true; }), SaveError);
  EXPECT_TRUE(shared.read().cfg["paused"].get<bool>()) << "the change stays in memory";
  // Reaches the save function a second time, which a lock or turn kept by the failed save would
  // prevent.
  shared.update([](Config& record) { record["paused"] = false; });
  EXPECT_EQ(calls, 2);
}

struct SaveFailureCase {
  const char* name;
  // Prepares the folder and gives the file to save to.
  std::function<std::filesystem::path(const TempDir&)> arrange;
  std::errc reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// parameter type; without it a failing case would be shown as raw bytes.
void PrintTo(const SaveFailureCase& test, std::ostream* out) {
  *out << test.name;
}

class ConfigSaveFailure : public ::testing::TestWithParam<SaveFailureCase> {};

const std::vector<SaveFailureCase> SAVE_FAILURE_CASES = {
    {"folder_and_its_parent_gone",
     [](const TempDir& dir) { return dir / "gone" / "Tessaloon" / "config.json"; },
     std::errc::no_such_file_or_directory},
    {"folder_in_place_of_the_file",
     [](const TempDir& dir) {
       std::filesystem::create_directory(dir / "config.json");
       write_bytes(dir / "config.json" / "inner", "kept");
       return dir / "config.json";
     },
     std::errc::is_a_directory},
    {"write_protected_file",
     [](const TempDir& dir) {
       write_bytes(dir / "config.json", R"({"paused": true})");
       // On POSIX a rename needs write permission on the folder, not on the file it replaces, so a
       // save by renaming has to look at the file's own permission to fail here.
       std::filesystem::permissions(dir / "config.json", std::filesystem::perms::owner_read);
       return dir / "config.json";
     },
     std::errc::permission_denied},
    {"copy_of_unloadable_file_blocked",
     [](const TempDir& dir) {
       write_bytes(dir / "config.json", R"({"paused": true,})");
       // Takes the place of the .bak copy. The save must then fail instead of replacing a
       // hand-edited file it could not keep.
       std::filesystem::create_directory(dir / "config.json.bak");
       return dir / "config.json";
     },
     std::errc::is_a_directory},
};

TEST_P(ConfigSaveFailure, ThrowsNamingFileAndReasonAndChangesNothing) {
  const TempDir dir;
  const std::filesystem::path file = GetParam().arrange(dir);
  const auto before = dir.snapshot();

  std::optional<std::string> message;
  std::string reason;
  try {
    save_config(sample_record(), file);
  } catch (const SaveError& failure) {
    message = failure.what();
    reason = failure.reason();
  }

  ASSERT_TRUE(message.has_value());
  const std::string prefix = "Cannot save the settings to " + file.string() + ": ";
  EXPECT_EQ(message->substr(0, prefix.size()), prefix);
  EXPECT_EQ(message->substr(prefix.size()), reason) << "the reason alone, without the path";
#ifndef _WIN32
  EXPECT_EQ(reason, std::make_error_code(GetParam().reason).message());
#endif
  EXPECT_EQ(dir.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigSaveFailure, ::testing::ValuesIn(SAVE_FAILURE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tessaloon

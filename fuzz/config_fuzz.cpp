/*
 * Writes each fuzzer input to a file, loads it as the config and aborts when a property fails.
 * Whatever the bytes, the loaded record must have the full shape, saving must write exactly its
 * serialised text, and a second load and save must change nothing. One folder serves the whole
 * process, so an input must clear what an earlier one could have left behind.
 */
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "reminders/categories.h"
#include "settings/config.h"
#include "settings/keys.h"

namespace {

using tessaloon::Config;

using tessaloon::CATEGORY_COUNT;

constexpr std::array<std::string_view, 2> TABLES = {tessaloon::KEY_INTERVALS,
                                                    tessaloon::KEY_ENABLED};
constexpr std::array<std::string_view, CATEGORY_COUNT> CATEGORY_KEYS = [] {
  std::array<std::string_view, CATEGORY_COUNT> keys;
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i)
    keys[i] = tessaloon::CATEGORIES[i].key;
  return keys;
}();

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

// Whether the object's members begin with these keys, in this order.
template <std::size_t N>
bool starts_with_keys(const Config& object, const std::array<std::string_view, N>& keys) {
  // The size test comes first, so the iterator cannot pass the end below: with N keys there are at
  // least N members to step over.
  if (!object.is_object() || object.size() < N) {
    return false;
  }
  auto member = object.begin();
  for (const std::string_view key : keys) {
    if (member.key() != key) {
      return false;
    }
    ++member;
  }
  return true;
}

bool has_record_shape(const Config& cfg) {
  // The record may hold nothing beyond its keys, while a category table may have further members
  // after the known ones.
  if (!starts_with_keys(cfg, tessaloon::RECORD_KEYS) ||
      cfg.size() != tessaloon::RECORD_KEYS.size()) {
    return false;
  }
  for (const std::string_view table : TABLES) {
    if (!starts_with_keys(cfg[std::string(table)], CATEGORY_KEYS)) {
      return false;
    }
  }
  return true;
}

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this process's own under TMPDIR; fuzzing jobs may run side by side.
const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "config-fuzz.XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr, "a work folder can be made");
    return std::filesystem::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = work_dir() / "config.json";
  const std::filesystem::path backup = work_dir() / "config.json.bak";
  // A backup from an earlier input would be compared with this one below and fail the run.
  std::filesystem::remove(backup);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is loaded.
  std::ofstream(file, std::ios::binary) << input;

  const Config loaded = tessaloon::load_config(file);
  require(has_record_shape(loaded), "a loaded record has the four members and category keys");

  const std::string text = tessaloon::serialize_config(loaded);
  tessaloon::save_config(loaded, file);
  require(read_bytes(file) == text, "the saved file holds the serialised record");
  require(!std::filesystem::exists(work_dir() / "config.json.tmp"), "no temporary file is left");
  // Checked one way only: a backup demands the default record, but defaults may also load without
  // one.
  if (std::filesystem::exists(backup)) {
    require(read_bytes(backup) == input, "the copy of an unloadable file is the file");
    require(loaded.dump() == tessaloon::DEFAULT_CONFIG().dump(),
            "only an unloadable file is copied");
  }

  const Config reloaded = tessaloon::load_config(file);
  require(reloaded.dump() == loaded.dump(), "a saved record loads back the same");
  require(tessaloon::serialize_config(reloaded) == text, "saving again writes the same bytes");
  return 0;
}

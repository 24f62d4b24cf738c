/*
 * Runs arbitrary bytes through the settings loader as a config file and aborts when a promised
 * property breaks. Each input is written to one file in a per-process folder, loaded, saved and
 * loaded again: the first load must give a record of the schema's shape, and the second must give
 * that record back unchanged. The folder outlives an input, so each run first clears the backup an
 * earlier one may have left.
 */
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "reminders/categories.h"
#include "settings/config.h"
#include "settings/schema.h"

namespace {

using tessaloon::Config;

// Aborts in every build, unlike assert, which NDEBUG removes; libFuzzer counts the abort as a
// crash and keeps the input.
void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

// Whether the object's members begin with these keys, in this order.
bool starts_with_keys(const Config& object, const std::vector<std::string_view>& keys) {
  // The size check keeps the walk below from stepping past the last member; extra members after
  // the listed keys are allowed.
  if (!object.is_object() || object.size() < keys.size()) {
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

// The default record's keys first, every other one of the schema, and each table's category keys
// first.
bool has_record_shape(const Config& cfg) {
  std::vector<std::string_view> default_keys;
  for (const tessaloon::SettingKey& key : tessaloon::settings_schema()) {
    // A key whose default is null is not required, yet passes the schema lookup below when a
    // record has it.
    if (key.default_value != nullptr)
      default_keys.push_back(key.name);
  }
  std::vector<std::string_view> category_keys;
  for (const tessaloon::Category& row : tessaloon::CATEGORIES)
    category_keys.push_back(row.key);
  if (!starts_with_keys(cfg, default_keys)) {
    return false;
  }
  for (const auto& [name, value] : cfg.items()) {
    const tessaloon::SettingKey* key = tessaloon::find_setting(name);
    if (key == nullptr ||
        (key->scope == tessaloon::Scope::per_category && !starts_with_keys(value, category_keys))) {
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
    std::string pattern = (std::filesystem::temp_directory_path() / "config-fuzz.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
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
  std::filesystem::remove(backup);
  // The unnamed stream closes at the end of this statement, so the bytes are on file before
  // load_config reads them.
  std::ofstream(file, std::ios::binary) << input;

  const Config loaded = tessaloon::load_config(file);
  require(has_record_shape(loaded), "a loaded record has the schema's keys, the defaults first");

  const std::string text = tessaloon::serialize_config(loaded);
  tessaloon::save_config(loaded, file);
  require(read_bytes(file) == text, "the saved file holds the serialised record");
  require(!std::filesystem::exists(work_dir() / "config.json.tmp"), "no temporary file is left");
  // Only this direction is checked: defaults without a backup pass, since a sound file may hold
  // just the defaults.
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

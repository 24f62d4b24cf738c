#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaloon {

// The settings record: a JSON object whose members keep their insertion order.
using Config = nlohmann::ordered_json;

// The record of defaults; never destroyed, so any thread may read it until the process ends.
extern const Config& DEFAULT_CONFIG;

// Reads CONFIG_PATH. Never fails: a missing, unreadable or malformed file gives a fresh copy of
// the defaults and is left untouched.
Config load_config();
Config load_config(const std::filesystem::path& file);

// Replaces the file at CONFIG_PATH atomically with the record in its fixed layout, through a
// temporary file beside it. A previous file that does not load is first copied beside it with
// ".bak" appended; a write-protected one is not replaced. Throws std::runtime_error naming the file
// and the system's reason; the previous file then stays as it was.
void save_config(const Config& cfg);
void save_config(const Config& cfg, const std::filesystem::path& file);

// The file's exact text for a record: two-blank indent, UTF-8 kept, platform line ends, no
// final line end.
std::string serialize_config(const Config& cfg);

// How every reader takes an on/off value of the record: on unless false, null, zero, or an empty
// text, list or object.
bool counts_as_on(const Config& value);

// The one settings record of a run with the lock that serialises every access and every save.
struct SharedConfig {
  std::mutex mutex;
  Config cfg;
};

// What the settings getter gives: the live record, locked for as long as the view lives.
struct ConfigView {
  std::unique_lock<std::mutex> lock;
  const Config& cfg;
};

}  // namespace tessaloon

#pragma once

#include <filesystem>
#include <mutex>
#include <stdexcept>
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

// A save that failed: what() is "Cannot save the settings to <file>: <reason>".
class SaveError : public std::runtime_error {
 public:
  SaveError(const std::filesystem::path& file, const std::string& reason);

  // The system's reason, without the file.
  const std::string& reason() const noexcept { return _reason; }

 private:
  std::string _reason;
};

// Replaces the file at CONFIG_PATH atomically with the record in its fixed layout, through a
// temporary file of its own beside it; a link there is followed and kept, the file's permissions
// are kept, and a settings folder deleted meanwhile is made again. A previous file that does not
// load is first copied beside it with ".bak" appended (a whole copy or none); a write-protected one
// or one that is no regular file is not replaced. Throws SaveError; the previous file then stays
// as it was.
void save_config(const Config& cfg);
void save_config(const Config& cfg, const std::filesystem::path& file);

// The part of save_config after the record has been made into text, for callers that make the
// text under one lock and write it under another.
void write_config_text(const std::string& text, const std::filesystem::path& file);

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

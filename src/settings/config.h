#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace tessaloon {

// The settings record: a JSON object whose members keep their insertion order.
using Config = nlohmann::ordered_json;

// The record of defaults; never destroyed, so any thread may read it until the process ends.
const Config& DEFAULT_CONFIG();

// A failed save: what() names the file and the system's reason, reason() is the reason alone and
// code() the system's code for it, when it has one.
class SaveError : public std::runtime_error {
 public:
  SaveError(const std::string& file, std::string reason, std::error_code code = {})
      : std::runtime_error("Cannot save the settings to " + file + ": " + reason),
        _file(file),
        _reason(std::move(reason)),
        _code(code) {}
  const std::string& file() const noexcept { return _file; }
  const std::string& reason() const noexcept { return _reason; }
  const std::error_code& code() const noexcept { return _code; }

 private:
  std::string _file;
  std::string _reason;
  std::error_code _code;
};

// Reads the settings file. Never fails: a missing, unreadable or malformed file gives a fresh
// copy of the defaults and is left untouched.
Config load_config(const std::filesystem::path& file);

// Replaces the file atomically with the record in its fixed layout, through a
// temporary file of its own beside it; a link there is followed and kept, the file's permissions
// are kept, and a settings folder deleted meanwhile is made again. A previous file that does not
// load is first copied beside it with ".bak" appended (a whole copy or none); a write-protected one
// or one that is no regular file is not replaced. Throws SaveError; the previous file then stays
// as it was.
void save_config(const Config& cfg, const std::filesystem::path& file);

// The part of save_config after the record has been made into text, for callers that make the
// text under one lock and write it under another.
void write_config_text(const std::string& text, const std::filesystem::path& file);

// The file's exact text for a record: two-blank indent, UTF-8 kept, platform line ends, no
// final line end.
std::string serialize_config(const Config& cfg);

// What the settings getter gives: the live record, locked for as long as the view lives.
struct ConfigView {
  std::unique_lock<std::mutex> lock;
  const Config& cfg;
};

// Writes a record's text to the settings file; write_config_text unless a test gives another.
using ConfigSaver = std::function<void(const std::string& text, const std::filesystem::path& file)>;

// The one settings record of a run with the lock that serialises every access to it. Saves are
// serialised by a lock of their own, so that no reader waits on a slow disk, and run in the order
// their texts were made, so that an older text never replaces a newer one.
class SharedConfig {
 public:
  SharedConfig(Config record, std::filesystem::path file, ConfigSaver writer = write_config_text)
      : _cfg(std::move(record)), _file(std::move(file)), _writer(std::move(writer)) {}

  ConfigView read() { return {std::unique_lock(_mutex), _cfg}; }
  // The view, unless another thread holds the record.
  std::optional<ConfigView> try_read() {
    std::unique_lock lock(_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      return std::nullopt;
    }
    return ConfigView{std::move(lock), _cfg};
  }

  // Applies change to the record and makes its text under the record's lock, then saves the text
  // once every earlier text is saved. A failed save throws SaveError and leaves the change in
  // memory.
  template <typename Change>
  void update(Change&& change) {
    std::string text;
    std::uint64_t turn = 0;
    {
      std::lock_guard lock(_mutex);
      change(_cfg);
      text = serialize_config(_cfg);
      turn = _texts_made++;
    }
    _save_in_turn(turn, text);
  }

 private:
  void _save_in_turn(std::uint64_t turn, const std::string& text);

  std::mutex _mutex;
  Config _cfg;
  std::uint64_t _texts_made = 0;
  const std::filesystem::path _file;
  const ConfigSaver _writer;
  std::mutex _save_mutex;
  std::condition_variable _turn_changed;
  std::uint64_t _texts_saved = 0;
};

}  // namespace tessaloon

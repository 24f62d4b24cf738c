#include "settings/config.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/system.h"
#include "settings/schema.h"

namespace tessaloon {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Copying, comparing and writing a record recurse once per level, so deeper files are refused.
constexpr int MAX_NESTING = 256;

Config make_default_config() {
  Config cfg = Config::object();
  for (const SettingKey& key : settings_schema()) {
    if (key.default_value != nullptr)
      cfg[key.name] = key.default_value();
  }
  return cfg;
}

bool refuse_deep_nesting(int depth, Config::parse_event_t event, Config&) {
  const bool opens =
      event == Config::parse_event_t::object_start || event == Config::parse_event_t::array_start;
  if (opens && depth >= MAX_NESTING) {
    throw std::length_error("the settings are nested too deeply");
  }
  return true;
}

// The defaults overlaid with a parsed file's keys of the schema; nothing when the file's shape is
// not a record's. Any other key is dropped.
std::optional<Config> merge_into_defaults(Config document) {
  if (!document.is_object()) {
    return std::nullopt;
  }
  Config result = DEFAULT_CONFIG();
  for (auto& [name, value] : document.items()) {
    const SettingKey* key = find_setting(name);
    if (key == nullptr) {
      continue;
    }
    if (key->scope == Scope::value) {
      result[name] = std::move(value);
      continue;
    }
    if (!value.is_object()) {
      return std::nullopt;
    }
    Config& table = result[name];
    for (auto& [entry_key, entry] : value.items()) {
      table[entry_key] = std::move(entry);
    }
  }
  return result;
}

// The record a settings file's bytes give, or nothing when they are not a record.
std::optional<Config> parse_config(const std::string& text) {
  try {
    if (text.starts_with(UTF8_BYTE_ORDER_MARK)) {
      return std::nullopt;
    }
    return merge_into_defaults(Config::parse(text, refuse_deep_nesting));
  } catch (const std::exception&) {
    // Not JSON, nested too deeply or out of memory: all mean the defaults.
    return std::nullopt;
  }
}

// The record a settings file gives, or nothing when it is missing, cannot be read or is not one.
std::optional<Config> read_config(const std::filesystem::path& file) {
  try {
    const std::optional<std::string> text = platform::read_regular_file(file);
    return text ? parse_config(*text) : std::nullopt;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

class ConfigWriter {
 public:
  explicit ConfigWriter(std::string_view line_end) : _line_end(line_end) {}

  void write_value(const Config& value, std::size_t depth) {
    switch (value.type()) {
      case Config::value_t::object:
      case Config::value_t::array:
        write_container(value, depth);
        break;
      case Config::value_t::string:
        write_string(value.get_ref<const std::string&>());
        break;
      case Config::value_t::boolean:
        _text += value.get<bool>() ? "true" : "false";
        break;
      case Config::value_t::number_integer:
        write_chars(value.get<std::int64_t>());
        break;
      case Config::value_t::number_unsigned:
        write_chars(value.get<std::uint64_t>());
        break;
      case Config::value_t::number_float:
        write_float(value.get<double>());
        break;
      case Config::value_t::null:
      case Config::value_t::binary:
      case Config::value_t::discarded:
        _text += "null";
        break;
    }
  }

  std::string take() && { return std::move(_text); }

 private:
  void write_container(const Config& value, std::size_t depth) {
    const bool is_object = value.is_object();
    if (value.empty()) {
      _text += is_object ? "{}" : "[]";
      return;
    }
    _text += is_object ? '{' : '[';
    for (auto member = value.begin(); member != value.end(); ++member) {
      if (member != value.begin()) {
        _text += ',';
      }
      start_line(depth + 1);
      if (is_object) {
        write_string(member.key());
        _text += ": ";
      }
      write_value(*member, depth + 1);
    }
    start_line(depth);
    _text += is_object ? '}' : ']';
  }

  void start_line(std::size_t depth) {
    _text += _line_end;
    _text.append(2 * depth, ' ');
  }

  void write_string(std::string_view text) {
    static constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
    _text += '"';
    for (const char c : text) {
      switch (c) {
        case '"':
          _text += "\\\"";
          break;
        case '\\':
          _text += "\\\\";
          break;
        case '\b':
          _text += "\\b";
          break;
        case '\f':
          _text += "\\f";
          break;
        case '\n':
          _text += "\\n";
          break;
        case '\r':
          _text += "\\r";
          break;
        case '\t':
          _text += "\\t";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            _text += "\\u00";
            _text += HEX_DIGITS[static_cast<unsigned char>(c) >> 4];
            _text += HEX_DIGITS[static_cast<unsigned char>(c) & 0xF];
          } else {
            _text += c;
          }
      }
    }
    _text += '"';
  }

  // std::to_chars gives the shortest text that reads back as the same value.
  template <typename Number>
  void write_chars(Number number) {
    char buffer[32];
    _text.append(buffer, std::to_chars(std::begin(buffer), std::end(buffer), number).ptr);
  }

  void write_float(double number) {
    if (!std::isfinite(number)) {
      // JSON has no such number; the reader never produces one.
      _text += "null";
      return;
    }
    const std::size_t start = _text.size();
    write_chars(number);
    // A whole-valued float keeps its fraction mark, so that it reads back as a float.
    if (_text.find_first_of(".e", start) == std::string::npos) {
      _text += ".0";
    }
  }

  std::string_view _line_end;
  std::string _text;
};

std::string utf8_name(const std::filesystem::path& file) {
  const std::u8string name = file.u8string();
  return {reinterpret_cast<const char*>(name.data()), name.size()};
}

std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += std::filesystem::path(suffix);
  return result;
}

// The file that a save replaces: where the links at file lead, so that they stay links.
std::filesystem::path link_target(std::filesystem::path file) {
  constexpr int MAX_LINKS = 40;
  for (int links = 0; links < MAX_LINKS; ++links) {
    if (!std::filesystem::is_symlink(file)) {
      return file;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(file);
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
  throw std::system_error(std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

// A settings folder deleted while the program runs is made again; its parent must still be there.
// Only that folder: never one where a link in it points.
void ensure_folder(const std::filesystem::path& folder) {
  if (!folder.empty() && !std::filesystem::is_directory(folder)) {
    std::filesystem::create_directory(folder);
  }
}

// Replacing the file by a rename would bypass its write protection and lose a hand edit that
// does not load, so the first is refused and the second kept beside it. Anything else there (a
// FIFO, a device) is refused unopened, since reading it could wait for ever.
void guard_existing_file(const std::filesystem::path& target, const std::filesystem::path& file) {
  const std::filesystem::file_status status = std::filesystem::status(target);
  if (status.type() == std::filesystem::file_type::not_found) {
    return;
  }
  if (std::filesystem::is_directory(status)) {
    throw std::system_error(std::make_error_code(std::errc::is_a_directory));
  }
  if (!std::filesystem::is_regular_file(status)) {
    throw SaveError(utf8_name(file), "not a regular file");
  }
  if ((status.permissions() & std::filesystem::perms::owner_write) ==
      std::filesystem::perms::none) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied));
  }
  const std::optional<std::string> text = platform::read_regular_file(target);
  if (text && !parse_config(*text)) {
    const std::filesystem::path backup = sibling(target, ".bak");
    platform::remove_leftover_temporaries(backup);
    platform::replace_file(backup, *text, target);
  }
}

}  // namespace

const Config& DEFAULT_CONFIG() {
  static const Config* const defaults = new Config(make_default_config());
  return *defaults;
}

Config load_config(const std::filesystem::path& file) {
  return read_config(file).value_or(DEFAULT_CONFIG());
}

void save_config(const Config& cfg, const std::filesystem::path& file) {
  write_config_text(serialize_config(cfg), file);
}

void write_config_text(const std::string& text, const std::filesystem::path& file) {
  try {
    ensure_folder(file.parent_path());
    const std::filesystem::path target = link_target(file);
    guard_existing_file(target, file);
    platform::remove_leftover_temporaries(target);
    platform::replace_file(target, text, target);
  } catch (const std::system_error& failure) {
    throw SaveError(utf8_name(file), failure.code().message(), failure.code());
  }
}

void SharedConfig::_save_in_turn(std::uint64_t turn, const std::string& text) {
  std::unique_lock lock(_save_mutex);
  _turn_changed.wait(lock, [&] { return _texts_saved == turn; });
  // The next text's turn comes whether this save succeeds or throws.
  struct NextTurn {
    SharedConfig& shared;
    ~NextTurn() {
      ++shared._texts_saved;
      shared._turn_changed.notify_all();
    }
  } next_turn{*this};
  _writer(text, _file);
}

std::string serialize_config(const Config& cfg) {
  ConfigWriter writer(platform::LINE_END);
  writer.write_value(cfg, 0);
  return std::move(writer).take();
}

}  // namespace tessaloon

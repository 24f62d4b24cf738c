#include "settings/config.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/system.h"

namespace tessaloon {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Copying, comparing and writing a record recurse once per level, so deeper files are refused.
constexpr int MAX_NESTING = 256;

Config make_default_config() {
  Config cfg = Config::object();
  cfg["intervals_min"] = {{"movement", 30}, {"eye", 20}, {"posture", 60}, {"water", 45}};
  cfg["enabled"] = {{"movement", true}, {"eye", true}, {"posture", true}, {"water", true}};
  cfg["autostart"] = false;
  cfg["paused"] = false;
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

// The defaults overlaid with a parsed file; nothing when the file's shape is not a record's.
std::optional<Config> merge_into_defaults(Config document) {
  if (!document.is_object()) {
    return std::nullopt;
  }
  Config result = DEFAULT_CONFIG();
  for (auto& [key, value] : document.items()) {
    if (key == "autostart" || key == "paused") {
      result[key] = std::move(value);
    } else if (key == "intervals_min" || key == "enabled") {
      if (!value.is_object()) {
        return std::nullopt;
      }
      Config& table = result[key];
      for (auto& [entry_key, entry] : value.items()) {
        table[entry_key] = std::move(entry);
      }
    }
  }
  return result;
}

std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  in.exceptions(std::ios::failbit | std::ios::badbit);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The record a settings file gives, or nothing when it cannot be read or is not a record.
std::optional<Config> read_config(const std::filesystem::path& file) {
  try {
    const std::string text = read_whole_file(file);
    if (text.starts_with(UTF8_BYTE_ORDER_MARK)) {
      return std::nullopt;
    }
    return merge_into_defaults(Config::parse(text, refuse_deep_nesting));
  } catch (const std::exception&) {
    // Unreadable, not JSON, nested too deeply or out of memory: all mean the defaults.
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

// Replacing the file by a rename would bypass its write protection and lose a hand edit that
// does not load, so the first is refused and the second kept beside it.
void guard_existing_file(const std::filesystem::path& file) {
  const std::filesystem::file_status status = std::filesystem::status(file);
  if (!std::filesystem::is_regular_file(status)) {
    return;
  }
  if ((status.permissions() & std::filesystem::perms::owner_write) ==
      std::filesystem::perms::none) {
    throw std::filesystem::filesystem_error("write-protected", file,
                                            std::make_error_code(std::errc::permission_denied));
  }
  if (!read_config(file)) {
    std::filesystem::copy_file(file, sibling(file, ".bak"),
                               std::filesystem::copy_options::overwrite_existing);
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
  const std::string text = serialize_config(cfg);
  const std::filesystem::path temporary = sibling(file, ".tmp");
  try {
    guard_existing_file(file);
    platform::write_file_to_disk(temporary, text);
    std::filesystem::rename(temporary, file);
  } catch (const std::system_error& failure) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw SaveError(utf8_name(file), failure.code().message());
  }
}

std::string serialize_config(const Config& cfg) {
  ConfigWriter writer(platform::LINE_END);
  writer.write_value(cfg, 0);
  return std::move(writer).take();
}

bool counts_as_on(const Config& value) {
  switch (value.type()) {
    case Config::value_t::boolean:
      return value.get<bool>();
    case Config::value_t::number_integer:
    case Config::value_t::number_unsigned:
    case Config::value_t::number_float:
      return value.get<double>() != 0.0;
    case Config::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Config::value_t::binary:
      return !value.get_binary().empty();
    case Config::value_t::array:
    case Config::value_t::object:
      return !value.empty();
    case Config::value_t::null:
    case Config::value_t::discarded:
      break;
  }
  return false;
}

bool is_paused(const Config& record) {
  if (!record.is_object()) {
    return false;
  }
  const auto paused = record.find("paused");
  return paused != record.end() && counts_as_on(*paused);
}

}  // namespace tessaloon

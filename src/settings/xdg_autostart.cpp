/*
 * Makes, recognises and removes the desktop entry that starts the program at log-in. Writing and
 * checking use the same escaping helpers, because the check compares whole lines with the text the
 * writer would produce. A change to the escaping or to the Exec and TryExec lines therefore also
 * changes which existing entries are recognised.
 */
#include "settings/xdg_autostart.h"

#include <cstddef>
#include <fstream>
#include <stdexcept>

#include "identity.h"
#include "platform/durable_file.h"

namespace tessaloon {

namespace {

// Hands over the path's bytes without checking them; xdg_autostart_entry does that with is_utf8
// before it uses them.
std::string utf8_text(const std::filesystem::path& file) {
  const std::u8string utf8 = file.u8string();
  return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
}

// The escapes of a string value, which a reader undoes before anything else.
std::string as_string_value(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// One quoted argument of Exec: inside the quotes ", `, $ and \ take a backslash and % is
// doubled; the whole is then a string value.
std::string as_exec_argument(std::string_view text) {
  // Two layers of escaping apply, this one first. For /opt/a$b the loop gives "/opt/a\$b", and
  // as_string_value then doubles the backslash: "/opt/a\\$b". A backslash in the path itself ends
  // up as four.
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    } else if (c == '%') {
      quoted += '%';
    }
    quoted += c;
  }
  return as_string_value(quoted + "\"");
}

std::filesystem::path entry_file(const std::filesystem::path& dir) {
  std::filesystem::path entry = dir / std::string(DESKTOP_ID);
  // Appended as plain text: replace_extension would cut off whatever follows the last dot of the
  // id.
  entry += ".desktop";
  return entry;
}

// Whether text is well-formed UTF-8: no stray or missing continuation bytes, overlong forms,
// surrogates or values past U+10FFFF.
bool is_utf8(std::string_view text) {
  // Indexed by sequence length: the smallest value that needs that many bytes. The bytes C0 80
  // decode to 0, which is below 0x80, so they are refused as overlong.
  static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Length 0 marks a byte that cannot begin a sequence: a continuation byte or one from F8 up.
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || text.size() - i < length) {
      return false;
    }
    // Keeps the lead's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four. E2 82
    // AC thus builds 0x2, 0x82, then 0x20AC. The value serves only the range test below, which a
    // one-byte form passes anyway.
    char32_t value = lead & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      value = (value << 6) | (next & 0x3Fu);
    }
    if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::filesystem::path xdg_autostart_dir(const std::filesystem::path& config_home,
                                        const std::filesystem::path& home) {
  const std::filesystem::path base = config_home.is_absolute() ? config_home : home / ".config";
  return base / "autostart";
}

std::string xdg_autostart_entry(const std::filesystem::path& executable) {
  const std::string path = utf8_text(executable);
  // The desktop reads the entry as UTF-8 and drops one that is not.
  if (!is_utf8(path)) {
    throw std::runtime_error(
        "the program's path is not valid UTF-8, which a desktop entry "
        "cannot name: " +
        path);
  }
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + std::string(APP_NAME) + "\n";
  text += "Exec=" + as_exec_argument(path) + "\n";
  text += "TryExec=" + as_string_value(path) + "\n";
  text += "Icon=" + std::string(DESKTOP_ID) + "\n";
  text += "Terminal=false\n";
  return text;
}

bool xdg_autostart_starts(const std::filesystem::path& dir,
                          const std::filesystem::path& executable) {
  // A file that cannot be opened gives no lines, so the answer is false.
  std::ifstream entry(entry_file(dir));
  const std::string path = utf8_text(executable);
  const std::string exec = "Exec=" + as_exec_argument(path);
  const std::string try_exec = "TryExec=" + as_string_value(path);
  bool names_executable = false;
  bool in_main_group = false;
  for (std::string line; std::getline(entry, line);) {
    // Accepts files with CRLF line ends, whose carriage return would spoil the exact comparisons.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.starts_with('[')) {
      // Keys count only inside the main group; any other group header switches matching off until
      // the main one comes again.
      in_main_group = line == "[Desktop Entry]";
    } else if (in_main_group && line == "Hidden=true") {
      return false;
    } else if (in_main_group && (line == exec || line == try_exec)) {
      // Reading goes on after a match, because a later Hidden=true in the main group still
      // overrules it.
      names_executable = true;
    }
  }
  return names_executable;
}

void write_xdg_autostart(bool enabled, const std::filesystem::path& dir,
                         const std::filesystem::path& executable) {
  const std::filesystem::path entry = entry_file(dir);
  if (!enabled) {
    // Removing a file that is not there is no error, so switching off twice works.
    std::filesystem::remove(entry);
    return;
  }
  std::filesystem::create_directories(dir);
  platform::remove_leftover_temporaries(entry);
  // The entry's text is made before replace_file is entered, so a path that is not UTF-8 throws
  // while the existing entry is still in place.
  platform::replace_file(entry, xdg_autostart_entry(executable), entry);
}

}  // namespace tessaloon

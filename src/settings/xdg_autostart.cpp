#include "settings/xdg_autostart.h"

#include <fstream>

#include "identity.h"
#include "platform/durable_file.h"

namespace tessaloon {

namespace {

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
  entry += ".desktop";
  return entry;
}

}  // namespace

std::filesystem::path xdg_autostart_dir(const std::filesystem::path& config_home,
                                        const std::filesystem::path& home) {
  const std::filesystem::path base = config_home.is_absolute() ? config_home : home / ".config";
  return base / "autostart";
}

std::string xdg_autostart_entry(const std::filesystem::path& executable) {
  const std::string path = utf8_text(executable);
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
  std::ifstream entry(entry_file(dir));
  const std::string path = utf8_text(executable);
  const std::string exec = "Exec=" + as_exec_argument(path);
  const std::string try_exec = "TryExec=" + as_string_value(path);
  bool names_executable = false;
  bool in_main_group = false;
  for (std::string line; std::getline(entry, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.starts_with('[')) {
      in_main_group = line == "[Desktop Entry]";
    } else if (in_main_group && line == "Hidden=true") {
      return false;
    } else if (in_main_group && (line == exec || line == try_exec)) {
      names_executable = true;
    }
  }
  return names_executable;
}

void write_xdg_autostart(bool enabled, const std::filesystem::path& dir,
                         const std::filesystem::path& executable) {
  const std::filesystem::path entry = entry_file(dir);
  if (!enabled) {
    std::filesystem::remove(entry);
    return;
  }
  std::filesystem::create_directories(dir);
  platform::remove_leftover_temporaries(entry);
  platform::replace_file(entry, xdg_autostart_entry(executable), entry);
}

}  // namespace tessaloon

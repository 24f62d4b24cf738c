#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/durable_file.h"

namespace tessaloon::test {

// A file's bytes, "" when it is missing. Read as the program reads its files: a reader that
// refused to share deletion would itself block a replacement, or on Windows fail to open the file
// while one is under way.
inline std::string read_bytes(const std::filesystem::path& file) {
  return platform::read_regular_file(file).value_or("");
}

inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    do {
      _path = std::filesystem::temp_directory_path() /
              ("tessaloon-config-" + std::to_string(seed()) + std::to_string(seed()));
    } while (!std::filesystem::create_directory(_path));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(std::string_view name) const { return _path / name; }

  // Every entry below the folder with a file's bytes (a folder's as "/"), to show what changed.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_path)) {
      result[entry.path().lexically_relative(_path).generic_string()] =
          entry.is_directory() ? "/" : read_bytes(entry.path());
    }
    return result;
  }

  // The names of the folder's entries, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(_path)) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::filesystem::path _path;
};

}  // namespace tessaloon::test

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "settings/config.h"

namespace tessaloon::test {

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// dump() tells members apart by order and numbers by type, unlike operator==.
inline void expect_same_record(const Config& actual, const Config& expected) {
  EXPECT_EQ(actual.dump(), expected.dump());
}

// Text written with LF line ends, as the settings file has it on this platform.
inline std::string with_platform_line_ends(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (c == '\n') {
      result += platform::LINE_END;
    } else {
      result += c;
    }
  }
  return result;
}

// The system's own words for why saving to file fails (they differ between systems), as a
// user is to be shown them.
inline std::string save_failure_reason(const std::filesystem::path& file) {
  try {
    save_config(DEFAULT_CONFIG(), file);
  } catch (const SaveError& failure) {
    return failure.reason();
  }
  ADD_FAILURE() << "saving to " << file << " did not fail";
  return {};
}

}  // namespace tessaloon::test

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "settings/config.h"
#include "support/files.h"

namespace tessaloon::test {

// The record that a settings file of these bytes loads as.
inline Config load_bytes(std::string_view bytes) {
  const TempDir dir;
  write_bytes(dir / "config.json", bytes);
  return load_config(dir / "config.json");
}

// The record's "paused" entry as it stands, null when it has none.
inline Config paused_of(const Config& record) {
  return record.value("paused", Config());
}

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

#include "platform/single_instance.h"

#include <cstdint>

#include "identity.h"

namespace tessaloon::platform {

std::string instance_name(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(folder, error);
  if (error) {
    canonical = std::filesystem::absolute(folder).lexically_normal();
  }
  // FNV-1a: stable across runs and builds, unlike std::hash.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char8_t byte : canonical.generic_u8string()) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  }
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string name = std::string(APP_NAME) + "-";
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += HEX_DIGITS[(hash >> shift) & 0xF];
  }
  return name;
}

}  // namespace tessaloon::platform

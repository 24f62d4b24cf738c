/*
 * Writes the requests that copies of the program send each other as text, reads them back, and
 * derives the name that copies on one folder share. A request to show the settings is a fixed
 * word; an answer is a prefix before the same argument string a toast button carries, so
 * request_of_text strips the prefix and leaves the rest to answer_of_arguments.
 */
#include "platform/single_instance.h"

#include <cstdint>
#include <stdexcept>

#include "identity.h"

namespace tessaloon::platform {

namespace {

constexpr std::string_view SHOW_SETTINGS_TEXT = "open_settings";
constexpr std::string_view ANSWER_PREFIX = "answer ";

}  // namespace

std::string request_text(const InstanceRequest& request) {
  const auto* answer = std::get_if<ReminderAnswer>(&request);
  if (answer == nullptr) {
    return std::string(SHOW_SETTINGS_TEXT);
  }
  const std::optional<std::string_view> key = action_key_of(answer->outcome);
  // Closed and expired have no key, so they throw here instead of travelling as text that could
  // not be read back.
  if (!key) {
    throw std::invalid_argument("only a toast's answer can be handed to another copy");
  }
  // Snoozing reminder 7 gives "answer reminder=7&action=snooze". With a 20-digit id that form
  // takes 50 characters, well under REQUEST_TEXT_LIMIT.
  return std::string(ANSWER_PREFIX) + action_arguments(answer->reminder_id, *key);
}

std::optional<InstanceRequest> request_of_text(std::string_view text) {
  if (text == SHOW_SETTINGS_TEXT) {
    return ShowSettings{};
  }
  if (!text.starts_with(ANSWER_PREFIX)) {
    return std::nullopt;
  }
  text.remove_prefix(ANSWER_PREFIX.size());
  if (const std::optional<ReminderAnswer> answer = answer_of_arguments(text)) {
    return *answer;
  }
  return std::nullopt;
}

std::string instance_name(const std::filesystem::path& folder) {
  std::error_code error;
  // Resolves symbolic links, so different routes to one folder hash alike. It fails for a path
  // that does not exist; the fallback then only tidies the path's text.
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
  // Highest four bits first, leading zeros kept, so the hash always takes 16 digits.
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += HEX_DIGITS[(hash >> shift) & 0xF];
  }
  return name;
}

}  // namespace tessaloon::platform

/*
 * Composes texts for a person: it fills numbered placeholders in a pattern and words a failure
 * from its error code. A code with a known meaning gets a reason passed through the caller's
 * translation; for the others the system's own words are quoted as they came.
 */
#include "texts.h"

#include <optional>
#include <vector>

namespace tessaloon {

std::string as_written(const SourceText& text) {
  return text.source;
}

std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values) {
  // Copied because an initializer_list has no indexing.
  const std::vector<std::string_view> by_number(values);
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The length test comes before the look at the next character, so a '%' at the end is plain
    // text. One digit counts: "%12" is value 1 followed by "2".
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
                             pattern[i + 1] <= '9';
    const std::size_t number = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '1') : 0;
    // With two values, "%3" fails this test and is copied character by character. Inserted values
    // are not scanned again, so a "%1" inside one stays.
    if (placeholder && number < by_number.size()) {
      text += by_number[number];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

namespace {

// Windows' own codes compare equal to these too: its runtime maps them.
std::optional<SourceText> known_reason(const std::error_code& code) {
  if (code == std::errc::not_a_directory || code == std::errc::file_exists)
    return USER_TEXT("Reason", "на месте папки лежит файл");
  if (code == std::errc::is_a_directory)
    return USER_TEXT("Reason", "на месте файла лежит папка");
  if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
    return USER_TEXT("Reason", "нет прав доступа");
  if (code == std::errc::no_space_on_device)
    return USER_TEXT("Reason", "на диске нет места");
  if (code == std::errc::read_only_file_system)
    return USER_TEXT("Reason", "папка доступна только для чтения");
  return std::nullopt;
}

}  // namespace

std::string failure_text(std::string_view what_failed, const std::error_code& code,
                         std::string_view system_words, const Translate& localized) {
  if (const std::optional<SourceText> known = known_reason(code))
    return std::string(what_failed) + ": " + localized(*known);
  return std::string(what_failed) + " (" + std::string(system_words) + ")";
}

}  // namespace tessaloon

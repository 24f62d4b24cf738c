#include "texts.h"

#include <vector>

namespace tessaloon {

std::string as_written(const SourceText& text) {
  return text.source;
}

std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> by_number(values);
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
                             pattern[i + 1] <= '9';
    const std::size_t number = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '1') : 0;
    if (placeholder && number < by_number.size()) {
      text += by_number[number];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace tessaloon

#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace tessaloon {

struct Exercise {
  std::string_view emoji;
  std::string_view name;
  std::string_view desc;
};

struct Category {
  std::string_view title;
  std::span<const Exercise> items;
  std::string_view icon;
};

// The catalog in its fixed order, which every loop over categories follows. Constant data: any
// thread reads it without locking.
extern const std::array<std::pair<std::string_view, Category>, 4> CATEGORIES;

// The category of a catalog key; callers pass only the four keys.
const Category& category(std::string_view key);

}  // namespace tessaloon

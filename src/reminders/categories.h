#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "reminders/exercises.h"

namespace tessaloon {

// The categories in catalog order, the order of every loop over them, of the settings file's
// tables and of the windows. A new category is a value here, a row in CATEGORIES and its items.
enum class CategoryId : std::size_t { movement, eye, posture, water, count };

// Not a category: how many there are.
inline constexpr std::size_t CATEGORY_COUNT = static_cast<std::size_t>(CategoryId::count);

// One value per category, at its position in catalog order.
template <class T>
using PerCategory = std::array<T, CATEGORY_COUNT>;

struct Category {
  CategoryId id;
  std::string_view key;  // its name in the settings file
  SourceText heading;
  std::string_view icon;
  SourceText reminder_title;
  int default_interval_min;
  // Its countdown goes on while the person is away, and what fell due then is shown on return.
  bool counts_through_absence;
  std::span<const Exercise> items;
  std::uint32_t colour;  // 0xRRGGBB: its bars and its line in the statistics
};

// Constant data: any thread reads it without locking.
inline constexpr PerCategory<Category> CATEGORIES = {{
    {CategoryId::movement, "movement", USER_TEXT("Category", "Разминка"), "🏃",
     USER_TEXT("Reminder", "Пора размяться!"), 30, false, MOVEMENT_EXERCISES, 0x2e7d32},
    {CategoryId::eye, "eye", USER_TEXT("Category", "Отдых для глаз"), "👁️",
     USER_TEXT("Reminder", "Дай отдых глазам"), 20, false, EYE_EXERCISES, 0x1565c0},
    {CategoryId::posture, "posture", USER_TEXT("Category", "Осанка"), POSTURE_TIPS[0].emoji,
     USER_TEXT("Reminder", "Проверь осанку"), 60, false, POSTURE_TIPS, 0xef6c00},
    {CategoryId::water, "water", USER_TEXT("Category", "Вода"), WATER_TIPS[0].emoji,
     USER_TEXT("Reminder", "Не забывай пить воду"), 45, true, WATER_TIPS, 0x00838f},
}};

constexpr std::size_t index_of(CategoryId id) {
  return static_cast<std::size_t>(id);
}

constexpr const Category& category(CategoryId id) {
  return CATEGORIES[index_of(id)];
}

namespace category_checks {

// A row left out is value-initialised: its id, key and items are then the first category's or
// empty.
constexpr bool one_full_row_per_id() {
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
    const Category& row = CATEGORIES[i];
    if (index_of(row.id) != i || row.key.empty() || std::string_view(row.heading.source).empty() ||
        std::string_view(row.reminder_title.source).empty() || row.items.empty() ||
        row.default_interval_min < 1)
      return false;
    for (std::size_t other = 0; other < i; ++other) {
      if (CATEGORIES[other].key == row.key)
        return false;
    }
  }
  return true;
}

static_assert(one_full_row_per_id(),
              "CATEGORIES needs one complete row per CategoryId, in its order, keys unique");

}  // namespace category_checks

}  // namespace tessaloon

// Placeholder until the catalog lands.
#include "reminders/exercises.h"

namespace tessaloon {

namespace {
// The spans in CATEGORIES keep pointing at this array, so it needs static storage.
constexpr Exercise PLACEHOLDER[] = {{"?", "?", "?"}};
}

const std::array<std::pair<std::string_view, Category>, 4> CATEGORIES = {{
    {"movement", {"Разминка", PLACEHOLDER, "🏃"}},
    {"eye", {"Отдых для глаз", PLACEHOLDER, "👁️"}},
    {"posture", {"Осанка", PLACEHOLDER, "🪑"}},
    {"water", {"Вода", PLACEHOLDER, "💧"}},
}};

const Category& category(std::string_view key) {
  for (const auto& [k, c] : CATEGORIES) {
    if (k == key)
      return c;
  }
  // A key outside the catalog gets the first row, movement, so the reference is valid for every
  // key.
  return CATEGORIES[0].second;
}

}  // namespace tessaloon

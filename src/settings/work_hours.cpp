#include "settings/work_hours.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaloon {

namespace {

constexpr std::string_view KEY_ON = "enabled";
constexpr std::string_view KEY_DAYS = "days";
constexpr std::string_view KEY_FROM = "from";
constexpr std::string_view KEY_TO = "to";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Minutes since midnight of an exact "HH:MM", 24-hour.
std::optional<int> read_time_of_day(const Config& value) {
  if (!value.is_string())
    return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() != 5 || text[2] != ':' || !is_digit(text[0]) || !is_digit(text[1]) ||
      !is_digit(text[3]) || !is_digit(text[4])) {
    return std::nullopt;
  }
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  if (hours > 23 || minutes > 59)
    return std::nullopt;
  return hours * 60 + minutes;
}

std::optional<std::array<bool, 7>> read_days(const Config& value) {
  if (!value.is_array())
    return std::nullopt;
  std::array<bool, 7> days{};
  for (const Config& day : value) {
    if (!day.is_number_integer() && !day.is_number_unsigned())
      return std::nullopt;
    const std::int64_t number = day.get<std::int64_t>();
    if (number < 1 || number > 7)
      return std::nullopt;
    days[static_cast<std::size_t>(number - 1)] = true;
  }
  return days;
}

}  // namespace

WorkHours read_work_hours(const Config& entry) {
  if (!entry.is_object())
    return {};
  const auto part = [&](std::string_view key) {
    const auto found = entry.find(key);
    return found == entry.end() ? Config() : *found;
  };
  const Config on = part(KEY_ON);
  const std::optional<std::array<bool, 7>> days = read_days(part(KEY_DAYS));
  const std::optional<int> from = read_time_of_day(part(KEY_FROM));
  const std::optional<int> to = read_time_of_day(part(KEY_TO));
  if (!on.is_boolean() || !days || !from || !to)
    return {};
  return {on.get<bool>(), *days, *from, *to};
}

Config work_hours_entry(const WorkHours& hours) {
  Config days = Config::array();
  for (int day = 1; day <= 7; ++day) {
    if (hours.days[static_cast<std::size_t>(day - 1)])
      days.push_back(day);
  }
  Config entry = Config::object();
  entry[KEY_ON] = hours.enabled;
  entry[KEY_DAYS] = std::move(days);
  entry[KEY_FROM] = time_of_day_text(hours.from_minute);
  entry[KEY_TO] = time_of_day_text(hours.to_minute);
  return entry;
}

}  // namespace tessaloon

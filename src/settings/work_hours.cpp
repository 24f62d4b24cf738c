/*
 * Translates the working hours between their entry in the settings record and the WorkHours value
 * used elsewhere. Reading is all or nothing: each part goes through a reader of its own that gives
 * nullopt for a malformed value, and a single nullopt turns the result into default hours plus the
 * text of the first bad part. Writing produces the same four keys that reading demands.
 */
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
  // The type has to be checked first, as get_ref throws on a value that is no string.
  if (!value.is_string())
    return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  // The size is tested before any index is used. "09:05" passes, while "9:05" has only four
  // characters and is refused.
  if (text.size() != 5 || text[2] != ':' || !is_digit(text[0]) || !is_digit(text[1]) ||
      !is_digit(text[3]) || !is_digit(text[4])) {
    return std::nullopt;
  }
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  // "24:00" is refused too, so the largest result is 23 * 60 + 59 = 1439.
  if (hours > 23 || minutes > 59)
    return std::nullopt;
  return hours * 60 + minutes;
}

// The flags by weekday, day 1 at index 0: [1, 3, 3] sets indexes 0 and 2. Order and duplicates do
// not matter and an empty array is valid, but one bad element refuses the whole array.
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

WorkHoursReading read_work_hours(const Config& entry) {
  if (!entry.is_object())
    return {{}, entry.dump()};
  std::optional<std::string> unreadable;
  // The part's value; the first that cannot be read is kept as written, a missing one as its key.
  const auto read = [&](std::string_view key, auto reader) {
    const auto found = entry.find(key);
    auto value = found == entry.end() ? std::nullopt : reader(*found);
    // Later parts are still read after a failure, but only the first is kept, so the order of the
    // calls below decides which part is named.
    if (!value && !unreadable)
      unreadable = Config(key).dump() + (found == entry.end() ? "" : ": " + found->dump());
    return value;
  };
  const std::optional<bool> on = read(KEY_ON, [](const Config& value) {
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
  });
  const std::optional<std::array<bool, 7>> days = read(KEY_DAYS, read_days);
  const std::optional<int> from = read(KEY_FROM, read_time_of_day);
  const std::optional<int> to = read(KEY_TO, read_time_of_day);
  // Guards the dereferences below: unreadable is set whenever one of the four parts came back as
  // nullopt.
  if (unreadable)
    return {{}, unreadable};
  return {{*on, *days, *from, *to}, std::nullopt};
}

std::string unreadable_work_hours_line(const std::string& part, const Translate& localized) {
  return fill_in(localized(USER_TEXT("Settings", "Рабочие часы в config.json не прочитаны: %1")),
                 {part});
}

Config work_hours_entry(const WorkHours& hours) {
  Config days = Config::array();
  // Turns indexes back into day numbers: flags at 0 and 4 give [1, 5].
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

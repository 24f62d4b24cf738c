#pragma once

#include <array>
#include <string_view>

namespace tessaloon {

// The members of the settings record, in the file's order. The two tables hold one entry per
// category, under the category's key.
inline constexpr std::string_view KEY_INTERVALS = "intervals_min";
inline constexpr std::string_view KEY_ENABLED = "enabled";
inline constexpr std::string_view KEY_AUTOSTART = "autostart";
inline constexpr std::string_view KEY_PAUSED = "paused";
// Not in the default record: kept when present, written by Save after "paused".
inline constexpr std::string_view KEY_HOLD_WHEN_BUSY = "hold_when_busy";
inline constexpr std::string_view KEY_WORK_HOURS = "work_hours";
// Not in the default record: kept when present, read once at start.
inline constexpr std::string_view KEY_LANGUAGE = "language";

inline constexpr std::array<std::string_view, 4> RECORD_KEYS = {KEY_INTERVALS, KEY_ENABLED,
                                                                KEY_AUTOSTART, KEY_PAUSED};

}  // namespace tessaloon

#pragma once

#include <filesystem>
#include <string_view>

#include "reminders/reminder.h"
#include "settings/plan.h"
#include "texts.h"

namespace tessaloon {

// The file in the settings folder that says the first-run hint was shown there. Start-up writes
// no settings file, so nothing else would tell.
inline constexpr std::string_view FIRST_RUN_MARKER_NAME = "first-run-hint-shown";

// Whether the program starts in this settings folder for the first time: it holds neither the
// marker nor what an earlier run leaves (the settings file, the history), so a person who used the
// program before gets no hint after an update.
bool first_start_in(const std::filesystem::path& settings_dir);

// The hint: that the program runs, where its icon and menu are, and when the first reminder comes
// (after the shortest interval of those switched on), as a notice of the program's own.
Reminder first_run_hint(const SchedulePlan& plan, const Translate& localized, double now);

// Leaves the marker; gives the reason, in the run's language, when it could not.
std::optional<std::string> mark_first_run(const std::filesystem::path& settings_dir,
                                          const Translate& localized);

}  // namespace tessaloon

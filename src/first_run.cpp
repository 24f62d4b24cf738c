/*
 * Recognises a settings folder that has not been used before, words the greeting for it and
 * records that it was shown. The three steps share only the marker file: first_start_in() has to
 * be asked before mark_first_run(), which makes it answer false from then on.
 */
#include "first_run.h"
#include "identity.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "paths.h"
#include "platform/durable_file.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

// The shortest interval of the categories switched on, in whole minutes; none when all are off.
std::optional<long long> shortest_enabled_minutes(const SchedulePlan& plan) {
  // Seeded by the first enabled category through value_or, so no artificial maximum is needed.
  // Enabled intervals of 3000 and 1200 seconds give 1200, hence 20 minutes.
  std::optional<double> shortest;
  for (const CategoryPlan& category : plan.categories) {
    if (category.enabled)
      shortest = std::min(shortest.value_or(category.interval_seconds), category.interval_seconds);
  }
  if (!shortest)
    return std::nullopt;
  // The cast drops the fraction: 90 seconds count as 1 minute, and anything under 60 as 0.
  return static_cast<long long>(*shortest / 60);
}

}  // namespace

bool first_start_in(const std::filesystem::path& settings_dir) {
  std::error_code unknown;
  // A file that is merely missing leaves the error code clear, so the loop goes on to the next
  // name; one name found is enough to end it.
  for (const std::string_view name : {FIRST_RUN_MARKER_NAME, CONFIG_FILE_NAME, HISTORY_FILE_NAME}) {
    // A folder that cannot be looked into has had no hint either way: none is shown.
    if (std::filesystem::exists(settings_dir / name, unknown) || unknown)
      return false;
  }
  return true;
}

Reminder first_run_hint(const SchedulePlan& plan, const Translate& localized, double now) {
  std::string text =
      localized(USER_TEXT("FirstRun", "Значок в области уведомлений: меню по правой кнопке."));
  // With every category off there is no interval to name, and the text ends after its first
  // sentence.
  if (const std::optional<long long> minutes = shortest_enabled_minutes(plan)) {
    text += " " + fill_in(localized(USER_TEXT("FirstRun", "Первое напоминание — через %1 мин.")),
                          {std::to_string(*minutes)});
  }
  return make_notice(fill_in(localized(USER_TEXT("FirstRun", "%1 работает")), {APP_NAME}),
                     std::move(text), now);
}

std::optional<std::string> mark_first_run(const std::filesystem::path& settings_dir,
                                          const Translate& localized) {
  const std::filesystem::path marker = settings_dir / FIRST_RUN_MARKER_NAME;
  try {
    platform::replace_file(marker, std::string(APP_NAME) + " showed its first-run hint here.\n",
                           marker);
    return std::nullopt;
  } catch (const std::system_error& failure) {
    // Only a std::system_error becomes the returned reason; other exceptions go on to the caller.
    return failure_text(fill_in(localized(USER_TEXT("FirstRun", "Не удалось записать файл %1")),
                                {path_to_qstring(marker).toStdString()}),
                        failure.code(), failure.code().message(), localized);
  }
}

}  // namespace tessaloon

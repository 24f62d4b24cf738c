/*
 * Turns one scheduler status and the plan beside it into a line of JSON. status_json walks the
 * catalog, taking the switch and interval from the plan but the countdown from the status, and the
 * helpers above it each yield one value or null. Seconds to go and coming local moments are worked
 * out from status.now, so the fields agree on one reading of the clock.
 */
#include "reminders/status_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/local_time.h"
#include "reminders/categories.h"

namespace tessaloon {

namespace {

using Json = nlohmann::ordered_json;

Json paused_until(const SchedulerStatus& status) {
  if (!status.timed_pause) {
    return nullptr;
  }
  // A pause until the end of the day takes the midnight after status.now, not its stored end.
  const double end = status.timed_pause->until_end_of_day
                         ? platform::next_local_midnight(status.now)
                         : status.timed_pause->end;
  return platform::local_iso_time(end);
}

Json outside_hours_until(const SchedulerStatus& status) {
  if (!status.off_hours || !status.off_hours->next_start) {
    return nullptr;
  }
  const NextStart& start = *status.off_hours->next_start;
  return platform::local_iso_time(
      platform::next_local_weekday_minute(status.now, start.iso_weekday, start.minute));
}

// Whole minutes as an integer, as a settings file mostly has them.
Json minutes_of(double seconds) {
  const double minutes = seconds / 60;
  // 5400 seconds become the integer 90, while 90 seconds stay 1.5. The bound also keeps infinity
  // and huge values out of the cast, which would be undefined for them.
  if (minutes == std::floor(minutes) && std::abs(minutes) < 9e15) {
    return static_cast<std::int64_t>(minutes);
  }
  return minutes;
}

// Whole seconds to go, rounded up; null for a countdown too long to write out.
Json seconds_to_go(double due, double now) {
  // 12.2 seconds to go give 13; an overdue countdown gives 0, not a negative number.
  const double seconds = std::max(0.0, std::ceil(due - now));
  if (!std::isfinite(seconds) || seconds > 9e15) {
    return nullptr;
  }
  return static_cast<std::int64_t>(seconds);
}

Json countdown_of(const SchedulerStatus& status, CategoryId id) {
  // The status lists only the categories enabled when it was taken, so a miss is normal and
  // becomes null.
  const auto found =
      std::find_if(status.countdowns.begin(), status.countdowns.end(),
                   [id](const CategoryCountdown& countdown) { return countdown.category == id; });
  return found == status.countdowns.end() ? Json(nullptr) : seconds_to_go(found->due, status.now);
}

}  // namespace

std::string status_json(const SchedulerStatus& status, const SchedulePlan& plan,
                        const Translate& localized) {
  Json categories = Json::object();
  for (const Category& shown : CATEGORIES) {
    const CategoryPlan& planned = plan.of(shown.id);
    categories[std::string(shown.key)] = {
        {"enabled", planned.enabled},
        {"interval_min", minutes_of(planned.interval_seconds)},
        {"next_in_s", countdown_of(status, shown.id)},
    };
  }
  const Json object = {
      {"paused", status.paused || status.timed_pause.has_value()},
      {"paused_until", paused_until(status)},
      {"held_by", status.holding ? Json(localized(status.holding->waiting_line)) : Json(nullptr)},
      {"outside_hours_until", outside_hours_until(status)},
      {"categories", categories},
  };
  // Invalid UTF-8 in a text is replaced, where the default handler would throw.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tessaloon

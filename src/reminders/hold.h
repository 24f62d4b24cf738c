#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "platform/busy.h"
#include "reminders/categories.h"
#include "settings/plan.h"

namespace tessaloon {

// While reminders wait, the sources are asked again this often.
inline constexpr double BUSY_RECHECK_SECONDS = 15;
// Reminders that waited are shown this far apart.
inline constexpr double SHOWING_SPACING_SECONDS = 60;

using platform::BusyReason;

struct HoldStep {
  std::vector<CategoryId> shown;  // to show now, in catalog order; each countdown restarts now
  std::vector<CategoryId>
      to_absence;  // waited, but the person is away: the absence rules take them
  double wake_at = std::numeric_limits<double>::infinity();  // when to look again
  // For each category shown at once that was snoozed: the item its reminder shows again.
  PerCategory<std::optional<std::size_t>> repeated{};
};

// Reminders that fall due while the person is busy, as plain arithmetic on readings: they wait,
// each category once, and are shown one at a time once the person is free.
class Hold {
 public:
  // Whether any category waits, so that the next step needs a reading of the sources.
  bool waiting() const;
  // due: what the countdowns gave at now, and repeated the items of those that were snoozed,
  // which their reminders show again whenever they are shown. busy: why the sources say the
  // person is busy, nothing when free or not asked; away: the person counts as away at now.
  HoldStep step(const SchedulePlan& plan, double now, const std::optional<BusyReason>& busy,
                bool away, const std::vector<CategoryId>& due,
                const PerCategory<std::optional<std::size_t>>& repeated);
  // Why reminders wait at the last step; nothing when none waits or nothing holds them.
  std::optional<BusyReason> holding() const;
  void forget(CategoryId id);
  void forget_all();

 private:
  bool holds(const std::optional<BusyReason>& reason, double now) const;
  void add(const std::vector<CategoryId>& due);
  std::vector<CategoryId> take_all();
  void show(HoldStep& result, const std::vector<CategoryId>& shown);
  std::optional<CategoryId> take_first();

  PerCategory<bool> _waiting{};
  // The items that snoozed reminders show again, kept while they wait.
  PerCategory<std::optional<std::size_t>> _repeated{};
  // Shown since the drain began: one that falls due again goes behind those still waiting.
  PerCategory<bool> _shown_in_drain{};
  std::optional<double> _held_since;  // when the first of the waiting ones began to wait
  double _next_showing = -std::numeric_limits<double>::infinity();
  std::optional<BusyReason> _holding;
};

}  // namespace tessaloon

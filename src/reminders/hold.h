#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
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
  // Said once on standard error: a source held so long that it is taken as stuck.
  std::optional<SourceText> stuck_line;
};

// The categories whose reminders wait, each once, and the items that snoozed reminders show
// again, kept until taken whether or not their category waits.
class WaitingReminders {
 public:
  bool any() const;
  bool has(CategoryId id) const;
  void add(CategoryId id);
  // Keeps the item of each of ids that has one in items.
  void keep_items(const std::vector<CategoryId>& ids,
                  const PerCategory<std::optional<std::size_t>>& items);
  std::optional<std::size_t> take_item(CategoryId id);
  // The first that waits, in catalog order, which then no longer waits; its item stays.
  std::optional<CategoryId> take_first();
  void forget(CategoryId id);
  void forget_disabled(const SchedulePlan& plan);
  void clear();

 private:
  PerCategory<bool> _waiting{};
  PerCategory<std::optional<std::size_t>> _items{};
};

// Reminders that fall due while the person is busy, as plain arithmetic on readings: they wait,
// each category once, and are shown one at a time once the person is free. Only those spaced
// out: a category that falls due once the hold is over follows its own countdown, or the
// categories that fall due more often than the spacing would starve the others.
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
  bool outlasted(const BusyReason& reason, double now) const;
  bool holds(const std::optional<BusyReason>& reason, double now) const;
  void follow_stuck(HoldStep& result, const std::optional<BusyReason>& busy, double now,
                    const std::vector<CategoryId>& due);
  void add(const std::vector<CategoryId>& due);
  std::vector<CategoryId> take_all();
  void show(HoldStep& result, const std::vector<CategoryId>& shown);
  void show_when_free(HoldStep& result, double now, const std::vector<CategoryId>& due);

  WaitingReminders _waiting;
  std::optional<double> _held_since;  // when the first of the waiting ones began to wait
  double _next_showing = -std::numeric_limits<double>::infinity();
  std::optional<BusyReason> _holding;
  // A source that outlasted its limit and is taken as stuck while it reads the same.
  std::optional<BusyReason> _stuck;
};

}  // namespace tessaloon

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reminders/categories.h"
#include "reminders/work_hours.h"
#include "settings/config.h"
#include "settings/language.h"
#include "settings/schema.h"

namespace tessaloon {

// What shows a reminder: the system's notification, or the program's own reminder window.
enum class RemindWith { notification, window };

struct CategoryPlan {
  bool enabled = false;
  double interval_seconds = 0;
  // The interval's entry as written: what the settings window's field opens with, and the text
  // that Save reads back from the field.
  std::string interval_text{};
};

// The settings record as its readers take it, each member read by its key's row of the schema:
// the countdowns step on it, the settings window shows it and Save writes it back.
struct SchedulePlan {
  bool paused = false;         // the lasting pause of the record
  bool autostart = false;      // as Save last stored it; the window shows the system's own entry
  bool hold_when_busy = true;  // reminders wait while the person is busy
  PerCategory<CategoryPlan> categories{};
  WorkHours work_hours;
  // The part of the file's work_hours that could not be read, which leaves the hours off.
  std::optional<std::string> unreadable_work_hours;
  RemindWith remind_with = RemindWith::notification;
  Language language = Language::russian;  // of what a person reads

  CategoryPlan& of(CategoryId id) { return categories[index_of(id)]; }
  const CategoryPlan& of(CategoryId id) const { return categories[index_of(id)]; }
};

// The plan a record gives, every key read as its row says. Never fails, whatever the record holds.
SchedulePlan read_schedule_plan(const Config& record);

// Writes the plan's members back into the record, for the keys that writer writes; every other
// member of the record stays as it is.
void write_plan(Config& record, const SchedulePlan& plan, WrittenBy writer);

// Whether reminders are paused, as the plan reads it.
bool is_paused(const Config& record);
// Turns the lasting pause on when it is off, and off when it is on.
void toggle_paused(Config& record);
void set_paused(Config& record, bool paused);

// Gives the plan of the moment; may throw, as reading the record may.
using PlanSource = std::function<SchedulePlan()>;

// The plan of the shared record, which is locked only while it is read.
PlanSource plan_source(std::shared_ptr<SharedConfig> shared);

}  // namespace tessaloon

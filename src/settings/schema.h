#pragma once

#include <span>
#include <string_view>

#include "settings/config.h"

namespace tessaloon {

struct SchedulePlan;

// Where a key's value lies: the value itself, or a table with one entry per category (under the
// category's key, in catalog order; further entries that a file's table has are kept after them).
enum class Scope { value, per_category };

// Who writes a key back into the record; everyone else only reads it. A person's own key is
// set by hand in the file and never written by the program.
enum class WrittenBy { settings_window, tray_menu, person };

// One key of the settings file: its name, its default, how the plan reads its value and how its
// writer puts the plan's value back.
struct SettingKey {
  std::string_view name;
  Scope scope;
  // The value the default record holds; nullptr for a key the default record lacks, which a file
  // may hold (kept after the default keys, in the file's order) and its writer adds after them.
  Config (*default_value)();
  // Sets the key's members of the plan from its value (nullptr when the record lacks it). Never
  // fails: a malformed value reads as the row's function says.
  void (*read)(const Config* value, SchedulePlan& plan);
  // Sets the value (null when the record lacked it) from the plan's members; nullptr for a
  // person's own key.
  void (*write)(const SchedulePlan& plan, Config& value);
  WrittenBy written_by;
};

// Every key of the settings file, in the file's order. The loader keeps only these.
std::span<const SettingKey> settings_schema();

// The row of a key, or nullptr when the schema has none.
const SettingKey* find_setting(std::string_view name);

}  // namespace tessaloon

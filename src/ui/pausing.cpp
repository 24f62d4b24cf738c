/*
 * Starts and ends pauses of the reminders. Timed pauses go straight to the scheduler, while the
 * lasting one is a flag in the shared settings record, changed through save().
 */
#include "ui/pausing.h"

#include <iostream>
#include <optional>
#include <utility>

#include "platform/console.h"
#include "settings/plan.h"
#include "ui/window_kit.h"

namespace tessaloon {

Pausing::Pausing(std::shared_ptr<SharedConfig> cfg, std::shared_ptr<Scheduler> scheduler,
                 ReminderSink notify, std::string app_name)
    : _cfg(std::move(cfg)),
      _scheduler(std::move(scheduler)),
      _notify(std::move(notify)),
      _app_name(std::move(app_name)) {}

void Pausing::pause(platform::PauseLength length) const {
  switch (length) {
    case platform::PauseLength::half_hour:
      _scheduler->pause_for(30 * 60);
      return;
    case platform::PauseLength::hour:
      _scheduler->pause_for(60 * 60);
      return;
    case platform::PauseLength::rest_of_day:
      _scheduler->pause_until_end_of_day();
      return;
    case platform::PauseLength::lasting:
      // Sets the flag rather than toggling it, so a repeated command leaves the pause on.
      set_lasting(true);
      return;
  }
}

void Pausing::toggle_lasting() const {
  save(toggle_paused);
}

bool Pausing::lasting() const {
  return is_paused(_cfg->read().cfg);
}

void Pausing::resume() const {
  // Both kinds can be in force at once, since starting the lasting pause does not end a timed one;
  // so both are ended here.
  _scheduler->end_timed_pause();
  set_lasting(false);
}

// What is already so is not written again.
void Pausing::set_lasting(bool paused) const {
  if (lasting() != paused) {
    // The change writes the wanted value instead of flipping it, so it stays right even if the
    // flag moved after the check.
    save([paused](Config& record) { set_paused(record, paused); });
  }
}

void Pausing::save(const std::function<void(Config&)>& change) const {
  std::optional<std::string> failure;
  try {
    _cfg->update(change);
  } catch (const SaveError& error) {
    failure = save_failure_text(error);
    platform::write_lines(std::cerr, *failure + "\n");
  }
  // Reached after a SaveError too, because the change in memory still has to take effect. The
  // notice comes after it.
  _scheduler->settings_changed();
  if (failure) {
    _notify(make_notice(_app_name, *failure, system_wall_clock()));
  }
}

}  // namespace tessaloon

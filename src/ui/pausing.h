#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/single_instance.h"
#include "reminders/scheduler.h"
#include "settings/config.h"

namespace tessaloon {

// The pauses as the tray's items and a later copy's commands both take them. "На паузе" is saved
// under the record's lock and wakes the scheduler; after a failed save the change stays in memory
// and notify tells the user, titled app_name. The timed pauses act on the scheduler alone.
class Pausing {
 public:
  Pausing(std::shared_ptr<SharedConfig> cfg, std::shared_ptr<Scheduler> scheduler,
          ReminderSink notify, std::string app_name);

  // A timed pause replaces a running one; the lasting one sets "На паузе", whatever it was.
  void pause(platform::PauseLength length) const;
  void toggle_lasting() const;
  bool lasting() const;
  // Ends a timed pause and clears "На паузе".
  void resume() const;

 private:
  void set_lasting(bool paused) const;
  void save(const std::function<void(Config&)>& change) const;

  std::shared_ptr<SharedConfig> _cfg;
  std::shared_ptr<Scheduler> _scheduler;
  ReminderSink _notify;
  std::string _app_name;
};

}  // namespace tessaloon

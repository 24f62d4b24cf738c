#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "reminders/reminder.h"
#include "settings/config.h"

namespace tessaloon {

// Gives the live settings record, locked while the view lives.
using ConfigGetter = std::function<ConfigView()>;
// Wall-clock time in seconds with fractions.
using WallClock = std::function<double()>;
using ReminderSink = std::function<void(const std::string& title, const std::string& message)>;

double system_wall_clock();

// One timer per category on a background thread that ticks once a second. The thread is never
// joined: everything it touches is shared with it, so it may outlive this object.
class Scheduler {
 public:
  // Sets every timer to the clock's time, reading it once per category in catalog order.
  Scheduler(ConfigGetter cfg_getter, WallClock clock, ReminderSink deliver);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  // Stops the thread, as nothing could stop it once this object is gone.
  ~Scheduler();

  // Runs the loop on a background thread; a second call does nothing.
  void start();
  // Signals the thread to end and returns at once; a tick under way finishes first.
  void stop();
  void reset_all();
  void reset_timer(std::string_view category);

  // One pass of the loop: fires every enabled category whose interval has passed. A failure of
  // the getter, the clock or a delivery is written to standard error; nothing is thrown.
  void tick();
  // Whether the thread is still inside its loop.
  bool running() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace tessaloon

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/busy.h"
#include "platform/idle_time.h"
#include "platform/reminder_answer.h"
#include "reminders/due_times.h"
#include "reminders/hold.h"
#include "reminders/reminder.h"
#include "settings/plan.h"

namespace tessaloon {

// Wall-clock time in seconds with fractions.
using WallClock = std::function<double()>;
// Takes each reminder as it falls due, on the thread that made it.
using ReminderSink = std::function<void(const Reminder& reminder)>;
// Told on the scheduler thread after each pass, so that what shows the state can follow it.
using StatusListener = std::function<void()>;

double system_wall_clock();

// The wall-clock moment a wait aims at for a pass that asked to wake at wake_at: that moment, but
// never more than LONGEST_WAIT_SECONDS past now, whatever wake_at holds (far off, infinite, NaN).
double wait_deadline(double wake_at, double now);

struct CategoryCountdown {
  CategoryId category;
  double due;  // wall-clock time of its next reminder
};

// What the tray shows: the pauses, the working hours and the countdown of every enabled category.
struct SchedulerStatus {
  double now = 0;       // the clock's reading the status was taken at
  bool paused = false;  // the lasting pause of the record
  std::optional<TimedPause> timed_pause;
  std::vector<CategoryCountdown> countdowns;
  std::optional<BusyReason> holding;  // why reminders wait, while they do
  std::optional<OffHours> off_hours;  // outside working hours
};

// One countdown per category on a background thread that sleeps until the next one falls due, a
// change wakes it, or a minute has passed. The thread is never joined: everything it touches is
// shared with it, so it may outlive this object.
class Scheduler {
 public:
  // Sets every countdown to the clock's time, reading it once per category in catalog order.
  // Without an idle source, time away is not told from time at work; without a busy source,
  // the person is never busy.
  Scheduler(PlanSource plans, WallClock clock, ReminderSink deliver, platform::IdleTime idle = {},
            platform::BusySource busy = {});
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  // Stops the thread, as nothing could stop it once this object is gone.
  ~Scheduler();

  // Runs the loop on a background thread; a second call does nothing.
  void start();
  // Signals the thread to end and returns at once; a pass under way finishes first.
  void stop();
  // Each of these wakes the thread.
  void reset_all();
  void reset_timer(CategoryId category);
  // The record changed (the lasting pause): the thread looks again now.
  void settings_changed();
  // The system clock was set: the thread takes a new reading now.
  void clock_set();
  // A timed pause, in memory only; a new one replaces a running one.
  void pause_for(double seconds);
  void pause_until_end_of_day();
  void end_timed_pause();
  std::optional<TimedPause> timed_pause() const;

  // An answer to a reminder this scheduler delivered, from any thread. A snooze of its category's
  // latest reminder makes that category fall due SNOOZE_SECONDS from now with the same item; any
  // other answer, or one to a reminder no longer its category's latest, changes nothing.
  void answer(const platform::ReminderAnswer& answer);

  SchedulerStatus status() const;
  // Set before start().
  void set_status_listener(StatusListener listener);
  // Set before start(): hears every answer, those that change nothing too, on the answering thread.
  void set_answer_listener(platform::AnswerSink listener);
  // Set before start(): the language of the reminders' texts; without it, Russian as written.
  void set_text_language(Translate localized);

  // One pass of the loop: delivers what is due and gives the wall-clock deadline of the next wait.
  // A failure of the plan source, the clock, the idle or busy source or a delivery is written to
  // standard error; nothing is thrown.
  double tick();
  // Whether the thread is still inside its loop.
  bool running() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace tessaloon

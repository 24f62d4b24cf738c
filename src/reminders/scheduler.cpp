// Placeholder until the scheduler lands.
#include "reminders/scheduler.h"

namespace tessaloon {

struct Scheduler::State {};

double system_wall_clock() {
  return 0;
}
Scheduler::Scheduler(ConfigGetter, WallClock, ReminderSink) : _state(std::make_shared<State>()) {}
void Scheduler::start() {}
void Scheduler::stop() {}
void Scheduler::reset_all() {}
void Scheduler::reset_timer(std::string_view) {}
void Scheduler::tick() {}
bool Scheduler::running() const {
  return false;
}

}  // namespace tessaloon

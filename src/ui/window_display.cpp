#include "ui/window_display.h"

#include <utility>

namespace tessaloon {

WindowDisplay::WindowDisplay(WindowIdentity identity, WindowWanted wanted, SteadyClock clock)
    : _identity(std::move(identity)), _wanted(std::move(wanted)), _clock(std::move(clock)) {}

bool WindowDisplay::takes(const Reminder&) const {
  return _wanted();
}

// Made when a reminder comes and gone once it is answered: no window waits in between.
bool WindowDisplay::show(const Reminder& reminder) {
  if (_dismissed)
    return false;
  if (!_window)
    _window = new ReminderWindow(_identity, _answers, _clock);
  _window->add(reminder);
  return true;
}

void WindowDisplay::set_answer_sink(platform::AnswerSink answers) {
  _answers = std::move(answers);
}

void WindowDisplay::dismiss() {
  _dismissed = true;
  delete _window.data();
}

}  // namespace tessaloon

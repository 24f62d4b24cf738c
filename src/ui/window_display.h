#pragma once

#include <functional>

#include <QPointer>

#include "delivery/display.h"
#include "ui/reminder_window.h"

namespace tessaloon {

// Whether a reminder goes to the reminder window; asked on the delivering thread.
using WindowWanted = std::function<bool()>;

// The reminder window as a display: alone, on the UI thread, for the reminders it is wanted for.
// Shared with the delivering threads; the window itself is touched on the UI thread alone.
class WindowDisplay final : public Display {
 public:
  WindowDisplay(WindowIdentity identity, WindowWanted wanted, SteadyClock clock = steady_seconds);

  DisplayTraits traits() const override { return {"window", Showing::alone, ShownOn::ui_thread}; }
  bool takes(const Reminder& reminder) const override;
  bool show(const Reminder& reminder) override;

  // Where the window's answers go; set before any reminder is delivered.
  void set_answer_sink(platform::AnswerSink answers);
  // Takes the window away unanswered, at exit; a reminder handed over before and shown after
  // is dropped, so no window outlives the run that made it.
  void dismiss();

 private:
  WindowIdentity _identity;
  WindowWanted _wanted;
  SteadyClock _clock;
  platform::AnswerSink _answers;
  QPointer<ReminderWindow> _window;
  bool _dismissed = false;  // on the UI thread, as show() and dismiss() are
};

}  // namespace tessaloon

#pragma once

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <QPointer>
#include <QWidget>

#include "delivery/delivery.h"
#include "history/history.h"
#include "paths.h"
#include "platform/single_instance.h"
#include "platform/tray_icon.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "ui/command_queue.h"
#include "ui/window_display.h"
#include "ui/window_kit.h"

namespace tessaloon {

class Pausing;

namespace platform {
class ToastActivations;
}  // namespace platform

// Shows each reminder and records the scheduler's, with the display that took them, in the
// history; the settings window's test reminder and the program's own notices are not recorded.
// Shared by the threads that deliver (the scheduler's, the tray's, the UI thread) and the
// notifier's, which hands back what no server showed.
class ShownRecord {
 public:
  ShownRecord(std::shared_ptr<Delivery> delivery, std::shared_ptr<History> history);

  // On the displays the delivery chooses, recorded with the name of the richest.
  void deliver(const Reminder& reminder);
  // On display, for a reminder that the display it was recorded with could not show after all;
  // recorded as display's from then on.
  void show_instead(const std::shared_ptr<Display>& display, const Reminder& reminder);

 private:
  std::shared_ptr<Delivery> _delivery;
  std::shared_ptr<History> _history;
  // A reminder handed back at once is still recorded after its first row, not before.
  std::mutex _order;
};

// Whether a reminder goes to the reminder window: when the record chooses it, and wherever no
// notification server answers, as the console line would be all that shows. A server out of reach
// is asked again, so that the reminder after its return is a notification.
WindowWanted window_wanted(PlanSource plans, std::shared_ptr<platform::DesktopNotifier> notifier);

using TrayFactory = std::function<std::shared_ptr<platform::TrayIcon>(platform::TrayIconSpec)>;

// The threads of a run. What a thread other than the UI thread touches is shared with it, so
// that exit waits on none of them; the record is touched only under its lock.
//
// thread       started by          may touch                           ends
// -----------  ------------------  ----------------------------------  ----------------------
// UI (main)    the system          Qt, the windows, App, the record    when run() returns
// scheduler    App: Scheduler::    its countdowns, the record (read),  stop() at exit: at once,
//              start, detached     the delivery, the tray's status     or after its pass
// tray         App                 its bus or window; menu actions:    TrayIcon::stop at exit;
//                                  the record, the command queue, the  joined within 300 ms,
//                                  scheduler; never Qt                 else ends with process
// notifier     App: make_desktop_  its own bus connection and queue    with the process
// (Linux)      notifier, detached
// console      main: start_        the standard output and error       with the process
//              console
// idle query   the scheduler's     its own bus connection; hands the   with the process
// (Linux)      first idle question answer back under its lock
// signals      main: watch_exit_   the command queue (posts exit); at  with the process
// (POSIX)      requests, detached  its deadline it ends the process
// display      main: graphical_    its own X connection; hands the     with the process, when
// probe        session_available   answer back through a promise       the display keeps silent
// toast probe  toast_facility_     the toast manager's activation      joined at once
// (Windows)    present
// toast        none of their own: Windows calls the activator from the UI thread's message loop
// answers
// instance     gone: a second copy is served from the UI thread's event loop
// socket
//
// Windows runs its console control handler on a thread of the system's; it posts exit like the
// signal watcher.

// Owns everything a run needs. Built on the UI thread after QApplication; the background threads
// share only the record and the command queue (and the tray icon), so they may outlive it.
class App {
 public:
  explicit App(const Locations& locations, const TrayFactory& make_tray = platform::make_tray_icon);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The event loop; returns once the program has shut down.
  void run();

  // Serves every command posted so far, in order; "exit" shuts down and leaves the rest.
  void serve_pending();
  bool shut_down() const { return !_root; }

  // Posts a command from any thread, as the tray menu does, and wakes the UI thread to serve it.
  // Safe to call after the App has gone: the command is then dropped.
  std::function<void(Command)> command_poster() const;

  // Where the answers to reminders go, from any thread, even after the App has gone.
  platform::AnswerSink answer_sink() const;

  // A later copy's request opens a window, answers a reminder, pauses or resumes as the tray's
  // items do, or is answered with the status; served from this event loop, the claim outlives the
  // App.
  void serve_later_copies(platform::InstanceClaim& claim);

 private:
  void _serve(Command command);
  void _do_exit();
  void _open_settings_window();
  void _open_library_window();
  void _open_statistics_window();
  // Once per settings folder: that the program runs and where its icon is.
  void _show_first_run_hint(const std::filesystem::path& settings_dir);

  WindowIdentity _identity;
  std::shared_ptr<WindowDisplay> _window_display;
  std::shared_ptr<Delivery> _delivery;
  ReminderSink _notify;
  std::shared_ptr<SharedConfig> _cfg;
  std::shared_ptr<CommandQueue> _cmd_queue = std::make_shared<CommandQueue>();
  std::unique_ptr<QWidget> _root;
  QPointer<QWidget> _settings_win;
  QPointer<QWidget> _library_win;
  QPointer<QWidget> _statistics_win;
  // Shared with the scheduler thread, which records the reminders it delivers.
  std::shared_ptr<History> _history;
  std::shared_ptr<Scheduler> _scheduler;
  std::shared_ptr<const Pausing> _pausing;
  std::shared_ptr<platform::TrayIcon> _tray_icon;
  std::unique_ptr<platform::ToastActivations> _toast_activations;
  std::thread _tray_thread;
  std::future<void> _tray_ended;
};

}  // namespace tessaloon

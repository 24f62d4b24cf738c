#pragma once

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <QPointer>
#include <QWidget>

#include "history/history.h"
#include "paths.h"
#include "platform/tray_icon.h"
#include "reminders/reminder.h"
#include "reminders/scheduler.h"
#include "settings/config.h"
#include "ui/command_queue.h"
#include "ui/window_kit.h"

namespace tessaloon {

using TrayFactory = std::function<std::shared_ptr<platform::TrayIcon>(platform::TrayIconSpec)>;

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

 private:
  void _serve(Command command);
  void _do_exit();
  void _open_settings_window();
  void _open_library_window();
  void _open_statistics_window();

  WindowIdentity _identity;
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
  std::shared_ptr<platform::TrayIcon> _tray_icon;
  std::thread _tray_thread;
  std::future<void> _tray_ended;
};

}  // namespace tessaloon

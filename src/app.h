#pragma once

#include <memory>
#include <thread>

#include <QPointer>
#include <QWidget>

#include "command_queue.h"
#include "platform/tray_icon.h"
#include "reminders/scheduler.h"
#include "settings/config.h"

namespace tessaloon {

// Owns everything a run needs. Built on the UI thread after QApplication; the background threads
// share only cfg and cmd_queue (and the tray icon), so they may outlive it.
class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The event loop; returns once root has been destroyed.
  void run();

  // Asks for the shutdown from a signal handler: the next poll serves it as "exit".
  static void request_exit_from_signal();

  std::shared_ptr<SharedConfig> cfg;
  std::shared_ptr<CommandQueue> cmd_queue;
  std::unique_ptr<QWidget> root;
  QPointer<QWidget> settings_win;
  QPointer<QWidget> library_win;
  std::unique_ptr<Scheduler> scheduler;
  std::shared_ptr<platform::TrayIcon> tray_icon;
  std::thread tray_thread;

  void _poll_queue();
  void _do_exit();
  void _open_settings_window();
  void _open_library_window();
  std::shared_ptr<platform::TrayIcon> _build_tray_icon();

 private:
  void _arm_poll();
  void _serve(const Command& command);
};

}  // namespace tessaloon

#include "app.h"

#include <atomic>
#include <exception>
#include <string>

#include <QApplication>
#include <QTimer>

#include "paths.h"
#include "platform/console.h"
#include "ui/library_window.h"
#include "ui/settings_window.h"
#include "ui/window_kit.h"

namespace tessaloon {

namespace {

constexpr int POLL_INTERVAL_MS = 150;

// Set from a signal handler, so it must be a lock-free atomic and nothing more.
std::atomic<bool> exit_requested_by_signal{false};

void bring_to_front(QWidget* window) {
  if (window->isMinimized()) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

App::App() {
  cfg = std::make_shared<SharedConfig>();
  cfg->cfg = load_config();
  cmd_queue = std::make_shared<CommandQueue>();

  QApplication::setQuitOnLastWindowClosed(false);
  root = std::make_unique<QWidget>();
  root->hide();
  root->setWindowTitle(to_qstring(APP_NAME));

  scheduler = std::make_unique<Scheduler>([shared = cfg] {
    return ConfigView{std::unique_lock(shared->mutex), shared->cfg};
  });
  scheduler->start();

  tray_icon = _build_tray_icon();
  tray_thread = std::thread([icon = tray_icon] {
    try {
      icon->run();
    } catch (...) {
      platform::report_exception("Tray icon failed");
    }
  });
  // Never joined: the thread holds its own reference to the icon and ends with the process.
  tray_thread.detach();

  _arm_poll();
}

App::~App() {
  // The event loop may also end without "exit" (the session ending): shut down the same way.
  if (root) {
    _do_exit();
  }
}

void App::run() {
  QApplication::exec();
}

void App::request_exit_from_signal() {
  exit_requested_by_signal.store(true);
}

void App::_arm_poll() {
  QTimer::singleShot(POLL_INTERVAL_MS, root.get(), [this] { _poll_queue(); });
}

void App::_poll_queue() {
  if (exit_requested_by_signal.exchange(false)) {
    cmd_queue->post({"exit", ""});
  }
  while (auto next = cmd_queue->try_take()) {
    if (next->command == "exit") {
      _do_exit();
      return;
    }
    _serve(*next);
  }
  _arm_poll();
}

void App::_serve(const Command& command) {
  try {
    if (command.command == "open_settings") {
      _open_settings_window();
    } else if (command.command == "open_library") {
      _open_library_window();
    }
  } catch (...) {
    // Polling goes on, so the menu (and "exit") keep working after a failed command.
    platform::report_exception("Command \"" + command.command + "\" failed");
  }
}

void App::_do_exit() {
  scheduler->stop();
  try {
    tray_icon->stop();
  } catch (const std::exception&) {
    // The icon goes with the process anyway.
  }
  root.reset();
  QCoreApplication::quit();
}

void App::_open_settings_window() {
  if (settings_win) {
    bring_to_front(settings_win);
    return;
  }
  settings_win = create_settings_window(root.get(), cfg, *scheduler);
  settings_win->show();
}

void App::_open_library_window() {
  if (library_win) {
    bring_to_front(library_win);
    return;
  }
  library_win = create_library_window(root.get());
  library_win->show();
}

}  // namespace tessaloon

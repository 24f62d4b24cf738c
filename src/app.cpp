#include "app.h"
#include "identity.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "platform/console.h"
#include "platform/desktop_notifier.h"
#include "platform/local_time.h"
#include "reminders/exercises.h"
#include "settings/autostart.h"
#include "ui/library_window.h"
#include "ui/settings_window.h"
#include "ui/statistics_window.h"
#include "ui/tray_menu.h"

namespace tessaloon {

namespace {

// How long the exit waits for the tray's loop to end, well inside the second an exit may take.
constexpr std::chrono::milliseconds TRAY_STOP_GRACE(300);

void bring_to_front(QWidget* window) {
  if (window->isMinimized()) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

const char* command_name(Command command) {
  switch (command) {
    case Command::open_settings:
      return "open_settings";
    case Command::open_library:
      return "open_library";
    case Command::open_statistics:
      return "open_statistics";
    case Command::exit:
      break;
  }
  return "exit";
}

// Where reminders show when no toast does: the desktop's notification service and the tray
// icon's balloon, each doing nothing where the system lacks it. The icon is held weakly, as its
// menu holds this.
struct FallbackDisplays {
  std::shared_ptr<platform::DesktopNotifier> desktop;
  std::weak_ptr<platform::TrayIcon> tray;

  // The richest of them that took it.
  ShownBy show(const std::string& title, const std::string& message) const {
    ShownBy shown_by = desktop->post(title, message) ? ShownBy::notification : ShownBy::console;
    if (const auto icon = tray.lock()) {
      icon->show_balloon(title, message);
      if (shown_by == ShownBy::console) {
        shown_by = ShownBy::balloon;
      }
    }
    return shown_by;
  }
};

// Shows a reminder and tells which display took it.
using ReminderShow = std::function<ShownBy(const std::string& title, const std::string& message)>;

// The category key and item name of a reminder's text, as build_reminder_text made it; empty
// for a text it did not make.
std::pair<std::string_view, std::string_view> reminder_origin(const std::string& title,
                                                              const std::string& message) {
  for (std::size_t i = 0; i < CATEGORIES.size(); ++i) {
    if (CATEGORY_TITLES[i].second != title) {
      continue;
    }
    for (const Exercise& item : CATEGORIES[i].second.items) {
      const std::string start = std::string(item.emoji) + " " + std::string(item.name) + ": ";
      if (message.rfind(start, 0) == 0) {
        return {CATEGORIES[i].first, item.name};
      }
    }
    return {CATEGORIES[i].first, {}};
  }
  return {};
}

// The scheduler's reminders: shown, then recorded with an id of their own.
ReminderSink recording(ReminderShow show, std::shared_ptr<History> history) {
  return [show = std::move(show), history = std::move(history),
          ids = std::make_shared<std::uint64_t>(0)](const std::string& title,
                                                    const std::string& message) {
    const ShownBy shown_by = show(title, message);
    const auto [category, item] = reminder_origin(title, message);
    history->record_shown(++*ids, system_wall_clock(), category, item, shown_by);
  };
}

void report_line(const std::string& line) {
  platform::write_lines(std::cerr, line + "\n");
}

// The desktop's notification service wants an absolute icon path, or none.
std::filesystem::path absolute_or_none(const std::filesystem::path& file) {
  std::error_code unknown;
  if (!std::filesystem::exists(file, unknown)) {
    return {};
  }
  const std::filesystem::path absolute = std::filesystem::absolute(file, unknown);
  return unknown ? std::filesystem::path() : absolute;
}

// The largest size up to what a notification shows, else the smallest.
platform::TrayImage notification_picture(const std::vector<platform::TrayImage>& images) {
  constexpr int LARGEST = 64;
  const auto preference = [](const platform::TrayImage& image) {
    return image.width <= LARGEST ? image.width : -image.width;
  };
  const auto best =
      std::max_element(images.begin(), images.end(),
                       [&](const auto& a, const auto& b) { return preference(a) < preference(b); });
  return best != images.end() ? *best : platform::TrayImage{};
}

}  // namespace

App::App(const Locations& locations, const TrayFactory& make_tray)
    : _identity{std::string(APP_NAME), locations.icon_file},
      _cfg(std::make_shared<SharedConfig>(load_config(locations.config_file),
                                          locations.config_file)) {
  std::vector<platform::TrayImage> images = load_tray_images(locations.icon_file);
  auto displays = std::make_shared<FallbackDisplays>();
  displays->desktop =
      platform::make_desktop_notifier({std::string(APP_NAME), absolute_or_none(locations.icon_file),
                                       std::string(DESKTOP_ID), notification_picture(images)},
                                      report_line);
  ReminderShow show = [displays, icon = locations.icon_file](const std::string& title,
                                                             const std::string& message) {
    ShownBy shown_by = ShownBy::toast;
    show_notification(title, message,
                      {std::string(APP_NAME), icon,
                       [&](const std::string& fallback_title, const std::string& fallback_text) {
                         shown_by = ShownBy::console;  // unless a display takes it
                         shown_by = displays->show(fallback_title, fallback_text);
                       }});
    return shown_by;
  };
  _notify = [show](const std::string& title, const std::string& message) { show(title, message); };
  _history = std::make_shared<History>(
      HistoryOptions{locations.config_file.parent_path() / HISTORY_FILE_NAME, system_wall_clock(),
                     platform::to_local_tm, report_line});

  QApplication::setQuitOnLastWindowClosed(false);
  _root = std::make_unique<QWidget>();
  _root->hide();
  _root->setWindowTitle(to_qstring(APP_NAME));
  // Safe from any thread; a call still queued when the root goes is dropped with it.
  _cmd_queue->set_waker([root = _root.get(), this] {
    QMetaObject::invokeMethod(
        root, [this] { serve_pending(); }, Qt::QueuedConnection);
  });

  // Built before the tray, whose menu acts on it; started once the tray can show its state.
  _scheduler =
      std::make_shared<Scheduler>([shared = _cfg] { return shared->read(); }, system_wall_clock,
                                  recording(show, _history), platform::make_idle_time());

  platform::TrayIconSpec tray{
      std::string(APP_ID), std::move(images), std::string(APP_NAME),
      build_tray_menu(_cfg, _cmd_queue, _scheduler, _notify, std::string(APP_NAME))};
  tray.close_requested = [queue = _cmd_queue] { queue->post(Command::exit); };
  tray.tooltip = tray_tooltip(_scheduler);
  tray.greyed = tray_greyed(_scheduler);
  _tray_icon = make_tray(std::move(tray));
  // Before any thread can deliver a reminder.
  displays->tray = _tray_icon;
  // Weak: the icon's menu holds the scheduler, which must not hold the icon in turn.
  _scheduler->set_status_listener([icon = std::weak_ptr(_tray_icon)] {
    if (auto shown = icon.lock()) {
      shown->update_status();
    }
  });
  _scheduler->start();
  auto ended = std::make_shared<std::promise<void>>();
  _tray_ended = ended->get_future();
  _tray_thread = std::thread([icon = _tray_icon, ended] {
    try {
      icon->run();
    } catch (...) {
      platform::report_exception("Tray icon failed");
    }
    ended->set_value();
  });
}

App::~App() {
  // The event loop may also end without "exit" (the session ending): shut down the same way.
  if (_root) {
    _do_exit();
  }
}

void App::run() {
  QApplication::exec();
}

std::function<void(Command)> App::command_poster() const {
  return [queue = _cmd_queue](Command command) { queue->post(command); };
}

void App::serve_pending() {
  while (auto next = _cmd_queue->try_take()) {
    if (*next == Command::exit) {
      _do_exit();
      return;
    }
    _serve(*next);
  }
}

void App::_serve(Command command) {
  try {
    if (command == Command::open_settings) {
      _open_settings_window();
    } else if (command == Command::open_library) {
      _open_library_window();
    } else if (command == Command::open_statistics) {
      _open_statistics_window();
    }
  } catch (...) {
    // Serving goes on, so the menu (and "exit") keep working after a failed command.
    platform::report_exception(std::string("Command \"") + command_name(command) + "\" failed");
  }
}

void App::_do_exit() {
  // Later commands are dropped, and nothing is woken for them any more.
  _cmd_queue->set_waker(nullptr);
  _scheduler->stop();
  // The scheduler's thread may still hold the history for a moment.
  _history->close();
  bool tray_stopped = false;
  try {
    _tray_icon->stop();
    tray_stopped = true;
  } catch (...) {
    // The icon goes with the process anyway.
  }
  // A tray that would not stop, or whose loop is held up (a bus peer that does not answer), may
  // not leave run() in time: its thread then ends with the process.
  if (tray_stopped && _tray_ended.wait_for(TRAY_STOP_GRACE) == std::future_status::ready) {
    _tray_thread.join();
  } else {
    _tray_thread.detach();
  }
  _root.reset();
  QCoreApplication::quit();
}

void App::_open_settings_window() {
  if (_settings_win) {
    bring_to_front(_settings_win);
    return;
  }
  _settings_win = create_settings_window(
      _root.get(), _identity, _cfg, *_scheduler,
      {[](bool enabled) { return set_autostart(enabled, APP_NAME); }, _notify});
  _settings_win->show();
}

void App::_open_library_window() {
  if (_library_win) {
    bring_to_front(_library_win);
    return;
  }
  _library_win = create_library_window(_root.get(), _identity);
  _library_win->show();
}

void App::_open_statistics_window() {
  if (_statistics_win) {
    bring_to_front(_statistics_win);
    return;
  }
  StatisticsSource source;
  source.day_counts = [history = _history] { return history->day_counts(); };
  source.rows = [history = _history] { return history->rows(); };
  source.enabled_categories = [scheduler = _scheduler] {
    std::vector<std::string> keys;
    for (const CategoryCountdown& countdown : scheduler->status().countdowns) {
      keys.emplace_back(CATEGORIES.at(countdown.index).first);
    }
    return keys;
  };
  source.today = [] {
    return local_date_of(static_cast<std::int64_t>(system_wall_clock()), platform::to_local_tm);
  };
  _statistics_win = create_statistics_window(_root.get(), _identity, std::move(source));
  _statistics_win->show();
}

}  // namespace tessaloon

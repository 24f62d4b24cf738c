#include "app.h"
#include "identity.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "first_run.h"
#include "platform/busy.h"
#include "platform/console.h"
#include "platform/desktop_notifier.h"
#include "platform/local_time.h"
#include "platform/single_instance.h"
#include "platform/toast.h"
#include "reminders/status_json.h"
#include "reminders/status_text.h"
#include "settings/autostart.h"
#include "settings/work_hours.h"
#include "ui/library_window.h"
#include "ui/pausing.h"
#include "ui/reminder_window.h"
#include "ui/settings_window.h"
#include "ui/statistics_window.h"
#include "ui/translations.h"
#include "ui/tray_menu.h"

namespace tessaloon {

namespace {

// How long the exit waits for the tray's loop to end, well inside the second an exit may take.
constexpr std::chrono::milliseconds TRAY_STOP_GRACE(300);
// How long a session's panel may take to start along with the program before a missing one is
// worth a line.
constexpr std::chrono::seconds TRAY_HOST_GRACE(10);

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

// The command that opens a window, as its tray item posts it.
Command opening(platform::Window window) {
  switch (window) {
    case platform::Window::library:
      return Command::open_library;
    case platform::Window::statistics:
      return Command::open_statistics;
    case platform::Window::settings:
      break;
  }
  return Command::open_settings;
}

bool is_recorded(const Reminder& reminder) {
  return !reminder.test && reminder.category;
}

}  // namespace

ShownRecord::ShownRecord(std::shared_ptr<Delivery> delivery, std::shared_ptr<History> history)
    : _delivery(std::move(delivery)), _history(std::move(history)) {}

void ShownRecord::deliver(const Reminder& reminder) {
  std::lock_guard lock(_order);
  const std::string_view shown_by = _delivery->deliver(reminder);
  if (!is_recorded(reminder)) {
    return;
  }
  const Category& shown = category(*reminder.category);
  // The history keeps the item's source text, whatever the language shown.
  _history->record_shown(reminder.id, reminder.due, shown.key,
                         shown.items[reminder.item].name.source, shown_by);
}

void ShownRecord::show_instead(const std::shared_ptr<Display>& display, const Reminder& reminder) {
  std::lock_guard lock(_order);
  _delivery->show_on(display, reminder);
  if (is_recorded(reminder))
    _history->record_shown_by(reminder.id, display->traits().name);
}

WindowWanted window_wanted(PlanSource plans, std::shared_ptr<platform::DesktopNotifier> notifier) {
  return [plans = std::move(plans), notifier = std::move(notifier)] {
    if (plans().remind_with == RemindWith::window)
      return true;
    if (!notifier->unreachable())
      return false;
    notifier->ask_again();
    return true;
  };
}

namespace {

// Safe from any thread. Posted to the application rather than the root, as a pass of the
// scheduler may still deliver after the root has gone.
void post_to_ui_thread(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

// The tray picture; a program copied away from its icon file says so, once.
std::vector<platform::TrayImage> tray_images(const std::filesystem::path& icon_file) {
  std::error_code unknown;
  if (!std::filesystem::exists(icon_file, unknown)) {
    platform::write_lines(
        std::cerr,
        fill_in(translated_text(USER_TEXT("Tray",
                                          "%1: нет значка %2, поэтому в области уведомлений виден "
                                          "простой квадрат")),
                {APP_NAME, path_to_qstring(icon_file).toStdString()}) +
            "\n");
  }
  return load_tray_images(icon_file);
}

// Said once, at start; the hours stay off until the settings window saves sound ones.
void report_unreadable_work_hours(const SchedulePlan& plan) {
  if (plan.unreadable_work_hours) {
    platform::write_lines(
        std::cerr, unreadable_work_hours_line(*plan.unreadable_work_hours, translated_text) + "\n");
  }
}

// Serves a later copy's requests with what it shares, as the claim outlives the App.
struct RequestServer {
  std::shared_ptr<CommandQueue> queue;
  platform::AnswerSink answer;
  std::shared_ptr<const Pausing> pausing;
  std::shared_ptr<Scheduler> scheduler;
  std::shared_ptr<SharedConfig> cfg;

  std::string operator()(const platform::InstanceRequest& request) const {
    if (const auto* handed = std::get_if<platform::ReminderAnswer>(&request)) {
      answer(*handed);
    } else if (const auto* open = std::get_if<platform::OpenWindow>(&request)) {
      queue->post(opening(open->window));
    } else if (const auto* pause = std::get_if<platform::Pause>(&request)) {
      pausing->pause(pause->length);
    } else if (std::holds_alternative<platform::Resume>(request)) {
      pausing->resume();
    } else if (std::get<platform::StatusQuery>(request).json) {
      // Read apart: the status reads the record too, under the same lock.
      const SchedulePlan plan = read_schedule_plan(cfg->read().cfg);
      return status_json(scheduler->status(), plan, translated_text);
    } else {
      return platform::joined_answer(status_lines(scheduler->status(), translated_text));
    }
    return "ok";
  }
};

}  // namespace

App::App(const Locations& locations, const TrayFactory& make_tray)
    : _identity{std::string(APP_NAME), locations.icon_file},
      _cfg(std::make_shared<SharedConfig>(load_config(locations.config_file),
                                          locations.config_file)) {
  const std::filesystem::path settings_dir = locations.config_file.parent_path();
  // Before the history makes its file there.
  const bool first_start = first_start_in(settings_dir);
  report_unreadable_work_hours(read_schedule_plan(_cfg->read().cfg));
  std::vector<platform::TrayImage> images = tray_images(locations.icon_file);
  const auto notifier = platform::make_desktop_notifier(
      desktop_identity(std::string(APP_NAME), locations.icon_file, std::string(DESKTOP_ID), images),
      [](const std::string& line) { platform::write_lines(std::cerr, line + "\n"); },
      translated_text);
  _window_display =
      std::make_shared<WindowDisplay>(_identity, window_wanted(plan_source(_cfg), notifier));
  _delivery = standard_delivery({std::string(APP_NAME), locations.icon_file}, post_to_ui_thread,
                                {_window_display});
  HistoryOptions history{
      settings_dir / HISTORY_FILE_NAME, system_wall_clock(), platform::to_local_tm,
      [](const std::string& line) { platform::write_lines(std::cerr, line + "\n"); }};
  history.localized = translated_text;
  _history = std::make_shared<History>(std::move(history));
  const auto record = std::make_shared<ShownRecord>(_delivery, _history);
  // What no server showed after all goes to the window, at most a reply timeout late.
  _delivery->add(desktop_display(notifier, [record = std::weak_ptr(record),
                                            window = _window_display](const Reminder& unshown) {
    if (const auto shown = record.lock())
      shown->show_instead(window, unshown);
  }));
  _notify = [record](const Reminder& reminder) { record->deliver(reminder); };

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
  _scheduler = std::make_shared<Scheduler>(
      plan_source(_cfg), system_wall_clock, _notify,
      platform::watching_is_not_away(platform::make_idle_time(),
                                     platform::make_display_kept_awake(), AWAY_AFTER_SECONDS,
                                     steady_seconds),
      platform::make_busy_source());
  _scheduler->set_text_language(translated_text);
  _pausing = std::make_shared<const Pausing>(_cfg, _scheduler, _notify, std::string(APP_NAME));
  notifier->set_answer_sink(answer_sink());
  _window_display->set_answer_sink(answer_sink());
  // Every answer is kept, also one to a reminder that is no longer its category's latest.
  _scheduler->set_answer_listener([history = _history](const platform::ReminderAnswer& answer) {
    history->record_outcome(answer.reminder_id, outcome_of(answer.outcome));
  });
  // A toast's answer comes through this thread's message loop.
  platform::failure_reported(
      std::cerr,
      translated_text(USER_TEXT("Startup", "Ответы на всплывающие уведомления не будут слышны")),
      [&] { _toast_activations = platform::serve_toast_activations(answer_sink()); });

  platform::TrayIconSpec tray{
      std::string(APP_ID), std::move(images), std::string(APP_NAME),
      build_tray_menu(_cfg, _cmd_queue, _scheduler, _notify, std::string(APP_NAME))};
  tray.close_requested = [queue = _cmd_queue] { queue->post(Command::exit); };
  tray.tooltip = tray_tooltip(_scheduler);
  tray.greyed = tray_greyed(_scheduler);
  tray.clock_changed = [scheduler = _scheduler] { scheduler->clock_set(); };
  tray.balloon_answered = answer_sink();
  tray.localized = translated_text;
  _tray_icon = make_tray(std::move(tray));
  // Before any thread can deliver a reminder.
  _delivery->add(balloon_display(_tray_icon));
  // Weak: the icon's menu holds the scheduler, which must not hold the icon in turn.
  _scheduler->set_status_listener([icon = std::weak_ptr(_tray_icon)] {
    if (auto shown = icon.lock()) {
      shown->update_status();
    }
  });
  _scheduler->start();
  auto ended = std::make_shared<std::promise<void>>();
  _tray_ended = ended->get_future();
  QTimer::singleShot(TRAY_HOST_GRACE, _root.get(),
                     [icon = _tray_icon] { icon->report_missing_host(translated_text); });
  _tray_thread = std::thread([icon = _tray_icon, ended] {
    platform::failure_reported(
        std::cerr, translated_text(USER_TEXT("Tray", "Сбой значка в области уведомлений")),
        [&] { icon->run(); });
    ended->set_value();
  });
  if (first_start) {
    _show_first_run_hint(settings_dir);
  }
}

void App::_show_first_run_hint(const std::filesystem::path& settings_dir) {
  // Read apart: delivering reads the record too, under the same lock.
  const SchedulePlan plan = read_schedule_plan(_cfg->read().cfg);
  _notify(first_run_hint(plan, translated_text, system_wall_clock()));
  if (const std::optional<std::string> failure = mark_first_run(settings_dir, translated_text)) {
    platform::write_lines(std::cerr, *failure + "\n");
  }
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

platform::AnswerSink App::answer_sink() const {
  // Weak: a notifier's thread may hear an answer after the run.
  return [scheduler = std::weak_ptr(_scheduler)](const platform::ReminderAnswer& answer) {
    if (const auto answered = scheduler.lock()) {
      answered->answer(answer);
    }
  };
}

std::function<void(Command)> App::command_poster() const {
  return [queue = _cmd_queue](Command command) { queue->post(command); };
}

void App::serve_later_copies(platform::InstanceClaim& claim) {
  claim.serve_requests(RequestServer{_cmd_queue, answer_sink(), _pausing, _scheduler, _cfg},
                       [root = _root.get()](int descriptor, std::function<void()> on_ready) {
                         // Goes with the root, before the claim.
                         auto* notifier =
                             new QSocketNotifier(descriptor, QSocketNotifier::Read, root);
                         QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                                          [on_ready = std::move(on_ready)] { on_ready(); });
                       });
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
  const auto open_window = [&] {
    if (command == Command::open_settings) {
      _open_settings_window();
    } else if (command == Command::open_library) {
      _open_library_window();
    } else if (command == Command::open_statistics) {
      _open_statistics_window();
    }
  };
  // Serving goes on, so the menu (and "exit") keep working after a failed command.
  platform::failure_reported(
      std::cerr,
      fill_in(translated_text(USER_TEXT("Startup", "Не удалось выполнить команду «%1»")),
              {command_name(command)}),
      open_window);
}

void App::_do_exit() {
  // Later commands are dropped, and nothing is woken for them any more.
  _cmd_queue->set_waker(nullptr);
  _toast_activations.reset();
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
  // Windows of their own, each with its taskbar button, so they go here rather than with the root.
  delete _settings_win.data();
  delete _library_win.data();
  delete _statistics_win.data();
  _window_display->dismiss();
  _root.reset();
  QCoreApplication::quit();
}

void App::_open_settings_window() {
  if (_settings_win) {
    bring_to_front(_settings_win);
    return;
  }
  _settings_win = create_settings_window(
      _identity, _cfg, *_scheduler,
      {[] { return autostart_enabled(APP_NAME); },
       [](bool enabled) { return set_autostart(enabled, APP_NAME); }, _notify});
  _settings_win->show();
}

void App::_open_library_window() {
  if (_library_win) {
    bring_to_front(_library_win);
    return;
  }
  _library_win = create_library_window(_identity);
  _library_win->show();
}

void App::_open_statistics_window() {
  if (_statistics_win) {
    bring_to_front(_statistics_win);
    return;
  }
  StatisticsSource source;
  source.figures = [history = _history](const std::string& today,
                                        const std::vector<std::string>& enabled) {
    return read_figures(*history, today, enabled);
  };
  source.each_row = [history = _history](const std::function<void(const HistoryRow&)>& take) {
    return history->each_row(take);
  };
  source.enabled_categories = [scheduler = _scheduler] {
    std::vector<std::string> keys;
    for (const CategoryCountdown& countdown : scheduler->status().countdowns) {
      keys.emplace_back(category(countdown.category).key);
    }
    return keys;
  };
  source.today = [] {
    return local_date_of(static_cast<std::int64_t>(system_wall_clock()), platform::to_local_tm);
  };
  _statistics_win = create_statistics_window(_identity, std::move(source));
  _statistics_win->show();
}

}  // namespace tessaloon

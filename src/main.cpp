#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QApplication>

#include "app.h"
#include "command_line.h"
#include "delivery/delivery.h"
#include "identity.h"
#include "paths.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/exit_signals.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "platform/toast.h"
#include "settings/language.h"
#include "texts.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace {

constexpr tessaloon::SourceText NO_DISPLAY_ERROR =
    USER_TEXT("Startup",
              "Tessaloon: нет графического сеанса (DISPLAY и WAYLAND_DISPLAY не заданы или дисплей "
              "недоступен).");

// How long a second copy waits for the first one's answer. A first copy that has just claimed the
// folder answers once its event loop runs, after its windows' toolkit and its tray are made,
// which on a loaded machine takes seconds.
constexpr std::chrono::milliseconds ANSWER_TIMEOUT(5000);

// The run's texts, in the language of the settings file, read once before anything is shown.
// Here, as the toolkit's message handler is a plain function.
tessaloon::Catalog& run_catalog() {
  using namespace tessaloon;
  static Catalog catalog(chosen_language(load_config(settings_dir_path() / CONFIG_FILE_NAME)));
  return catalog;
}

// The run's texts for what starts before the settings are read (the console, the exit watcher):
// the catalog is asked for when a line is written.
tessaloon::Translate run_texts() {
  return [](const tessaloon::SourceText& text) { return run_catalog().text(text); };
}

void write_no_display_error() {
  tessaloon::platform::write_lines(std::cerr, run_catalog().text(NO_DISPLAY_ERROR) + "\n");
}

void forward_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  using namespace tessaloon::platform;
  const std::string line = qFormatLogMessage(type, context, text).toStdString() + "\n";
  if (type != QtFatalMsg) {
    write_lines(std::cerr, line);
    return;
  }
  // The display went between the check and Qt's own connection: the same end as without one.
  if (!graphical_session_available()) {
    write_no_display_error();
    end_process(1, CONSOLE_GRACE);
  }
  // Qt aborts once this returns, before the console's writer would get to the line.
  drain_console(CONSOLE_GRACE);
  write_to_stream(ConsoleStream::err, line);
}

// Where exit requests go: the App's queue once it is there. A request before that (a start-up
// held up, a failure being shown) goes nowhere, and the watcher's deadline ends the process.
class ExitRoute {
 public:
  void lead_to(std::function<void()> target) {
    std::lock_guard lock(_mutex);
    _target = std::move(target);
  }

  void request() {
    std::lock_guard lock(_mutex);
    if (_target) {
      _target();
    }
  }

 private:
  std::mutex _mutex;
  std::function<void()> _target;
};

// What this copy hands to the copy that holds the settings: the answer to a toast when Windows
// started it for one, else a request to open the settings window. None when the answer it was
// started for never came.
std::optional<tessaloon::platform::InstanceRequest> request_for_running_copy(
    bool started_by_toast) {
  using namespace tessaloon::platform;
  if (!started_by_toast) {
    return OpenWindow{Window::settings};
  }
  if (const std::optional<ReminderAnswer> answer = await_toast_activation(ANSWER_TIMEOUT)) {
    return *answer;
  }
  return std::nullopt;
}

// The run after the descriptors, the signals and the console are in place; gives the exit status.
int run(int argc, char** argv, ExitRoute& exits) {
  using namespace tessaloon;
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (const auto status =
          carry_out(parse_command_line(arguments),
                    {settings_dir_path(), platform::write_to_stream, run_catalog().lookup(),
                     ANSWER_TIMEOUT, platform::executable_path().parent_path()})) {
    return *status;
  }
  // Qt would abort and advise reinstalling.
  if (!platform::graphical_session_available()) {
    write_no_display_error();
    return 1;
  }
  NOTIFICATIONS_AVAILABLE();
  const Locations locations = find_locations();
  const std::filesystem::path settings_dir = locations.config_file.parent_path();
  const auto claim = platform::claim_settings_folder(settings_dir, run_catalog().lookup());
  if (!claim) {
    const auto request = request_for_running_copy(started_by_toast(arguments));
    if (!request ||
        platform::ask_running_copy(settings_dir, *request, ANSWER_TIMEOUT).has_value()) {
      return 0;
    }
    throw std::runtime_error(run_catalog().text(
        USER_TEXT("Startup", "другая копия программы заняла папку настроек, но не отвечает")));
  }

  register_notification_identity({std::string(APP_NAME), locations.icon_file});

  // The program takes no options, so Qt is given none to parse either.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  // Desktops group the windows under the launcher's icon.
  QGuiApplication::setDesktopFileName(to_qstring(DESKTOP_ID));
  run_catalog().install();
  App app(locations);
  const auto post = app.command_poster();
  app.serve_later_copies(*claim);
  exits.lead_to([post] { post(Command::exit); });
  app.run();
  return 0;
}

// Why start-up ended, in the run's language where the program knows it. Only inside a catch block.
std::string startup_failure_reason() {
  using namespace tessaloon;
  try {
    throw;
  } catch (const SettingsFolderError& failure) {
    const std::string folder = path_to_qstring(failure.path1()).toStdString();
    return failure_text(
        fill_in(run_catalog().text(USER_TEXT("Startup", "Не удалось создать папку настроек %1")),
                {folder}),
        failure.code(), failure.code().message(), run_catalog().lookup());
  } catch (const std::system_error& failure) {
    // The program's own words say which step failed: kept only where the reason is not known.
    return failure_text(run_catalog().text(USER_TEXT("Startup", "Сбой при запуске")),
                        failure.code(), failure.what(), run_catalog().lookup());
  } catch (...) {
    return platform::exception_reason();
  }
}

// Only a display that works gets here: a program started from a menu or at log-on has no
// standard error anyone reads, so the reason is shown as well. Only inside a catch block.
void report_startup_failure() noexcept {
  using namespace tessaloon;
  try {
    const std::string reason = startup_failure_reason();
    platform::write_lines(std::cerr, std::string(APP_NAME) + ": " + reason + "\n");
    platform::show_error_box(
        APP_NAME, fill_in(run_catalog().text(USER_TEXT("Startup", "Не удалось запустить %1.\n%2")),
                          {APP_NAME, reason}));
  } catch (...) {
    // Out of memory for the reason itself: nothing more can be said.
  }
}

int guarded_run(int argc, char** argv, ExitRoute& exits) {
  try {
    return run(argc, argv, exits);
  } catch (...) {
    report_startup_failure();
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaloon;
  platform::share_one_heap();
  platform::open_missing_standard_descriptors();
  platform::hold_exit_signals();
  platform::init_console();
  platform::start_console(run_texts());
  qInstallMessageHandler(forward_qt_message);
  // First, so that no step of the start-up can leave a request unheard.
  const auto exits = std::make_shared<ExitRoute>();
  platform::watch_exit_requests([exits] { exits->request(); }, run_texts());
  platform::end_process(guarded_run(argc, argv, *exits), platform::CONSOLE_GRACE);
}

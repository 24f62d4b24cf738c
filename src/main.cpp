#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "app.h"
#include "command_line.h"
#include "identity.h"
#include "paths.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/exit_signals.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "reminders/reminder.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace {

constexpr const char* NO_DISPLAY_ERROR =
    "Tessaloon: нет графического сеанса (DISPLAY и WAYLAND_DISPLAY не заданы или дисплей "
    "недоступен).\n";

// What the console writer gets at exit before the process ends regardless.
constexpr std::chrono::milliseconds CONSOLE_GRACE(100);
// How long a second copy waits for the first one's answer.
constexpr std::chrono::milliseconds ANSWER_TIMEOUT(2000);

void forward_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  tessaloon::platform::write_lines(std::cerr,
                                   qFormatLogMessage(type, context, text).toStdString() + "\n");
}

// The run after the descriptors, the signals and the console are in place; gives the exit status.
int run(int argc, char** argv) {
  using namespace tessaloon;
  const Invocation invocation =
      parse_command_line(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (const auto status = carry_out(invocation, settings_dir_path() / HISTORY_FILE_NAME,
                                    platform::write_to_stream)) {
    return *status;
  }
  // Qt would abort and advise reinstalling.
  if (!platform::graphical_session_available()) {
    platform::write_lines(std::cerr, NO_DISPLAY_ERROR);
    return 1;
  }
  NOTIFICATIONS_AVAILABLE();
  const Locations locations = find_locations();
  const std::filesystem::path settings_dir = locations.config_file.parent_path();
  const auto claim = platform::claim_settings_folder(settings_dir);
  if (!claim) {
    if (platform::ask_running_copy(settings_dir, ANSWER_TIMEOUT)) {
      return 0;
    }
    platform::write_lines(std::cerr, std::string(APP_NAME) +
                                         ": another copy holds the settings folder but does not "
                                         "answer\n");
    return 1;
  }
  if (!platform::LIMITED_SYSTEM_WARNING.empty()) {
    platform::write_lines(std::cout, std::string(platform::LIMITED_SYSTEM_WARNING) + "\n");
  }

  register_notification_identity({std::string(APP_NAME), locations.icon_file, {}});

  // The program takes no options, so Qt is given none to parse either.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  // Desktops group the windows under the launcher's icon.
  QGuiApplication::setDesktopFileName(to_qstring(DESKTOP_ID));
  install_translations(application);
  App app(locations);
  const auto post = app.command_poster();
  claim->serve_requests([post] { post(Command::open_settings); });
  platform::watch_exit_requests([post] { post(Command::exit); });
  app.run();
  return 0;
}

int guarded_run(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (...) {
    tessaloon::platform::report_exception(tessaloon::APP_NAME);
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaloon;
  platform::open_missing_standard_descriptors();
  platform::hold_exit_signals();
  platform::init_console();
  platform::start_console();
  qInstallMessageHandler(forward_qt_message);
  platform::end_process(guarded_run(argc, argv), CONSOLE_GRACE);
}

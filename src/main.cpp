#include <csignal>
#include <exception>
#include <iostream>

#include <QApplication>

#include "app.h"
#include "paths.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/system.h"
#include "reminders/reminder.h"
#include "ui/translations.h"
#include "ui/window_kit.h"

namespace {

constexpr const char* NO_DISPLAY_ERROR =
    "Tessaloon: нет графического сеанса (DISPLAY и WAYLAND_DISPLAY не заданы или дисплей "
    "недоступен).\n";

void on_exit_signal(int) {
  tessaloon::App::request_exit_from_signal();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaloon;
  platform::init_console();
  // Qt would abort and advise reinstalling.
  if (!platform::graphical_session_available()) {
    platform::write_lines(std::cerr, NO_DISPLAY_ERROR);
    return 1;
  }
  NOTIFICATIONS_AVAILABLE();
  Locations locations;
  try {
    locations = find_locations();
  } catch (const std::exception& failure) {
    std::cerr << APP_NAME << ": " << failure.what() << std::endl;
    return 1;
  }
  if (!platform::LIMITED_SYSTEM_WARNING.empty()) {
    std::cout << platform::LIMITED_SYSTEM_WARNING << std::endl;
  }

  register_notification_identity({std::string(APP_NAME), locations.icon_file, {}});

  // The program takes no options, so Qt is given none to parse either.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  // Desktops group the windows under the launcher's icon.
  QGuiApplication::setDesktopFileName(to_qstring(DESKTOP_ID));
  install_translations(application);
  // Before the App, so that a request during start-up is served as soon as polling begins.
  std::signal(SIGINT, on_exit_signal);
  std::signal(SIGTERM, on_exit_signal);
  try {
    App app(locations);
    app.run();
  } catch (const std::exception& failure) {
    std::cerr << APP_NAME << ": " << failure.what() << std::endl;
    return 1;
  }
  return 0;
}

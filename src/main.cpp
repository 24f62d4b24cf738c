#include <csignal>
#include <exception>
#include <iostream>

#include <QApplication>

#include "app.h"
#include "paths.h"
#include "platform/system.h"
#include "reminders/reminder.h"
#include "ui/translations.h"

namespace {

void on_exit_signal(int) {
  tessaloon::App::request_exit_from_signal();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaloon;
  platform::init_console();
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

  // The program takes no options, so Qt is given none to parse either.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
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

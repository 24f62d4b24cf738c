#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "identity.h"
#include "platform/console.h"
#include "platform/exit_signals.h"

namespace tessaloon::platform {

namespace {

struct ExitWatch {
  std::function<void()> on_request;
  Translate localized;
};

// Set once before the handler is installed and never destroyed: the handler runs on threads of
// the system's until the process ends.
const ExitWatch* exit_watch = nullptr;
std::chrono::milliseconds exit_deadline = EXIT_DEADLINE;
std::atomic<bool> exit_requested{false};

BOOL WINAPI on_console_event(DWORD) {
  if (exit_requested.exchange(true)) {
    std::_Exit(1);
  }
  if (const std::optional<std::string> reason = failure_of(exit_watch->on_request)) {
    write_failure(std::cerr, exit_watch->localized(EXIT_REQUEST_FAILED), *reason);
  }
  // The system gives this event a thread of its own, which can wait for the shutdown.
  std::this_thread::sleep_for(exit_deadline);
  write_lines(std::cerr, fill_in(exit_watch->localized(EXIT_TOO_LATE), {APP_NAME}) + "\n");
  end_process(1, CONSOLE_GRACE);
}

}  // namespace

// Windows delivers console events to a thread of its own: nothing to hold back.
void hold_exit_signals() {}

void watch_exit_requests(std::function<void()> on_request, Translate localized,
                         std::chrono::milliseconds deadline) {
  exit_watch = new ExitWatch{std::move(on_request), std::move(localized)};
  exit_deadline = deadline;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace tessaloon::platform

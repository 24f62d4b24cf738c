#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <utility>

#include "identity.h"
#include "platform/console.h"
#include "platform/exit_signals.h"

namespace tessaloon::platform {

namespace {

// Set once before the handler is installed and never destroyed: the handler runs on threads of
// the system's until the process ends.
const std::function<void()>* exit_request = nullptr;
std::chrono::milliseconds exit_deadline = EXIT_DEADLINE;
std::atomic<bool> exit_requested{false};

BOOL WINAPI on_console_event(DWORD) {
  if (exit_requested.exchange(true)) {
    std::_Exit(1);
  }
  failure_reported(std::cerr, "Exit request failed", *exit_request);
  // The system gives this event a thread of its own, which can wait for the shutdown.
  std::this_thread::sleep_for(exit_deadline);
  write_lines(std::cerr, std::string(APP_NAME) + ": the exit did not finish in time\n");
  end_process(1, CONSOLE_GRACE);
}

}  // namespace

// Windows delivers console events to a thread of its own: nothing to hold back.
void hold_exit_signals() {}

void watch_exit_requests(std::function<void()> on_request, std::chrono::milliseconds deadline) {
  exit_request = new std::function<void()>(std::move(on_request));
  exit_deadline = deadline;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace tessaloon::platform

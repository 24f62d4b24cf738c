#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/console.h"
#include "platform/exit_signals.h"

namespace tessaloon::platform {

namespace {

// Set once before the handler is installed and never destroyed: the handler runs on threads of
// the system's until the process ends.
const std::function<void()>* exit_request = nullptr;
std::atomic<bool> exit_requested{false};

BOOL WINAPI on_console_event(DWORD) {
  if (exit_requested.exchange(true)) {
    std::_Exit(1);
  }
  try {
    (*exit_request)();
  } catch (...) {
    report_exception("Exit request failed");
  }
  return TRUE;
}

}  // namespace

// Windows delivers console events to a thread of its own, and ends the process on them until a
// handler is set: nothing to start.
void start_exit_watcher() {}

void watch_exit_requests(std::function<void()> on_request) {
  exit_request = new std::function<void()>(std::move(on_request));
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace tessaloon::platform

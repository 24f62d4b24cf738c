#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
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
  failure_reported(std::cerr, "Exit request failed", *exit_request);
  return TRUE;
}

}  // namespace

// Windows delivers console events to a thread of its own: nothing to hold back.
void hold_exit_signals() {}

void watch_exit_requests(std::function<void()> on_request) {
  exit_request = new std::function<void()>(std::move(on_request));
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace tessaloon::platform

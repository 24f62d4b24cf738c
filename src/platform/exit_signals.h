#pragma once

#include <functional>

namespace tessaloon::platform {

// Holds back the signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) until
// watch_exit_requests serves them. On the main thread before any other thread starts, so that
// every thread inherits it.
void hold_exit_signals();

// Calls on_request on a thread of its own when the user or the system asks the program to end
// (the signals above; on Windows the console's Ctrl+C, Ctrl+Break and close). A second request
// ends the process at once, wherever the shutdown is.
void watch_exit_requests(std::function<void()> on_request);

}  // namespace tessaloon::platform

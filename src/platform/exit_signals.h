#pragma once

#include <functional>

namespace tessaloon::platform {

// Holds back the signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) from every thread
// and starts the one thread that waits for them. On the main thread before any other thread
// starts, so that every thread inherits the mask, and before anything that may block: until
// watch_exit_requests says what a request does, one ends the process at once (128 + the signal).
void start_exit_watcher();

// From now on the watcher calls on_request, on its own thread, when the user or the system asks
// the program to end (the signals above; on Windows the console's Ctrl+C, Ctrl+Break and close).
// A second request ends the process at once, wherever the shutdown is.
void watch_exit_requests(std::function<void()> on_request);

}  // namespace tessaloon::platform

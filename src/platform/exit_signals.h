#pragma once

#include <chrono>
#include <functional>

namespace tessaloon::platform {

// Holds back the signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) until
// watch_exit_requests serves them. On the main thread before any other thread starts, so that
// every thread inherits it, and right before watch_exit_requests, so that no step of the start-up
// can leave a request unheard.
void hold_exit_signals();

// How long an exit may take once asked for; then the process ends wherever the shutdown is.
inline constexpr std::chrono::milliseconds EXIT_DEADLINE(1500);

// Calls on_request on a thread of its own when the user or the system asks the program to end
// (the signals above; on Windows the console's Ctrl+C, Ctrl+Break and close). A second request
// ends the process at once; a process still running deadline after the first ends then, with one
// line on standard error, saving nothing (a thread stuck in a call that never returns cannot
// hold the exit). The status is 128 + the signal's number on POSIX, 1 on Windows.
void watch_exit_requests(std::function<void()> on_request,
                         std::chrono::milliseconds deadline = EXIT_DEADLINE);

}  // namespace tessaloon::platform

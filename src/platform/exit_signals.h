#pragma once

#include <chrono>
#include <functional>

#include "texts.h"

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
// hold the exit). The status is 128 + the signal's number on POSIX, 1 on Windows. The lines are in
// the language localized gives, asked only when one is written.
void watch_exit_requests(std::function<void()> on_request, Translate localized = as_written,
                         std::chrono::milliseconds deadline = EXIT_DEADLINE);

// What the watcher says on standard error: a request that failed (with its reason), a shutdown
// past its deadline (with the program's name).
inline constexpr SourceText EXIT_REQUEST_FAILED =
    USER_TEXT("Exit", "Не удалось передать просьбу завершить работу");
inline constexpr SourceText EXIT_TOO_LATE =
    USER_TEXT("Exit", "%1: завершение не уложилось в отведённое время, программа закрыта сразу");

}  // namespace tessaloon::platform

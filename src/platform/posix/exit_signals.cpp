/*
 * Turns SIGINT, SIGTERM and SIGHUP into a single call of on_request on a thread of its own, then
 * ends the process if it is still running at the deadline. hold_exit_signals has to run before
 * other threads start: they inherit its mask, and a thread without it could take the signal's
 * default action before sigwait sees it.
 */
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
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

sigset_t exit_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

// The next exit signal, or 0 once deadline has passed.
int next_signal_before(const sigset_t& signals, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Clamped because a negative timeout fails with EINVAL, which the loop would retry for ever.
    // The time left is worked out anew each round, so interruptions do not extend the deadline.
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    // 1.5 s left becomes 1 s and 500000000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec wait{static_cast<std::time_t>(seconds.count()),
                        static_cast<long>((left - seconds) / std::chrono::nanoseconds(1))};
    const int received = sigtimedwait(&signals, nullptr, &wait);
    if (received > 0) {
      return received;
    }
    if (errno == EAGAIN) {
      return 0;
    }
  }
}

}  // namespace

void hold_exit_signals() {
  const sigset_t signals = exit_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void watch_exit_requests(std::function<void()> on_request, Translate localized,
                         std::chrono::milliseconds deadline) {
  // Never joined: it waits for signals until the process ends.
  std::thread([on_request = std::move(on_request), localized = std::move(localized), deadline] {
    const sigset_t signals = exit_signals();
    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }
    // Taken before on_request runs, so the time it spends counts towards the deadline.
    const auto overdue = std::chrono::steady_clock::now() + deadline;
    if (const std::optional<std::string> reason = failure_of(on_request)) {
      write_failure(std::cerr, localized(EXIT_REQUEST_FAILED), *reason);
    }
    // A second signal ends the process at once, without cleanup; SIGINT (2) gives exit code 130.
    if (const int second = next_signal_before(signals, overdue)) {
      std::_Exit(128 + second);
    }
    write_lines(std::cerr, fill_in(localized(EXIT_TOO_LATE), {APP_NAME}) + "\n");
    end_process(128 + received, CONSOLE_GRACE);
  }).detach();
}

}  // namespace tessaloon::platform

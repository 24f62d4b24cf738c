#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>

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

}  // namespace

void hold_exit_signals() {
  const sigset_t signals = exit_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void watch_exit_requests(std::function<void()> on_request) {
  // Never joined: it waits for signals until the process ends.
  std::thread([on_request = std::move(on_request)] {
    const sigset_t signals = exit_signals();
    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }
    failure_reported(std::cerr, "Exit request failed", on_request);
    while (sigwait(&signals, &received) != 0) {
    }
    std::_Exit(128 + received);
  }).detach();
}

}  // namespace tessaloon::platform

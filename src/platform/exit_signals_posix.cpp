/*
 * Takes the exit signals one at a time on a detached thread: the first runs the registered
 * request, the next ends the process. That thread and watch_exit_requests share one request slot
 * under a mutex. Threads inherit the signal mask start_exit_watcher sets, so it has to run before
 * other threads start.
 */
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <mutex>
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

// Never destroyed: the watcher reads it until the process ends.
struct ExitWatch {
  std::mutex mutex;
  std::function<void()> on_request;
};
ExitWatch& exit_watch() {
  static auto* watch = new ExitWatch;
  return *watch;
}

int next_signal(const sigset_t& signals) {
  int received = 0;
  while (sigwait(&signals, &received) != 0) {
  }
  return received;
}

void serve_exit_signals() {
  const sigset_t signals = exit_signals();
  int received = next_signal(signals);
  std::function<void()> on_request;
  {
    std::lock_guard lock(exit_watch().mutex);
    // Copied out so that the request runs without the mutex held.
    on_request = exit_watch().on_request;
  }
  if (on_request) {
    try {
      on_request();
    } catch (...) {
      report_exception("Exit request failed");
    }
    received = next_signal(signals);
  }
  // With no request set, the first signal gets here directly: SIGINT, number 2, gives status 130.
  // _Exit runs no destructors or atexit handlers.
  std::_Exit(128 + received);
}

}  // namespace

void start_exit_watcher() {
  const sigset_t signals = exit_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Never joined: it waits for signals until the process ends.
  std::thread(serve_exit_signals).detach();
}

void watch_exit_requests(std::function<void()> on_request) {
  std::lock_guard lock(exit_watch().mutex);
  exit_watch().on_request = std::move(on_request);
}

}  // namespace tessaloon::platform

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

#include "platform/single_instance.h"

namespace tessaloon::test {

// Stands in for the event loop of the thread that serves: what the claim asked it to watch.
struct Watched {
  int descriptor = -1;
  std::function<void()> on_ready;

  platform::WatchReadable watch() {
    return [this](int given, std::function<void()> callback) {
      descriptor = given;
      on_ready = std::move(callback);
    };
  }
};

// What ask (a later copy's) gives while this thread serves the requests: on Windows the first
// copy's window hears them through this thread's message loop, elsewhere the watched descriptor.
template <typename Result>
Result while_serving(std::function<Result()> ask, [[maybe_unused]] const Watched& watched) {
  auto answer = std::async(std::launch::async, std::move(ask));
  while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
#ifdef _WIN32
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
#else
    pollfd ready{watched.descriptor, POLLIN, 0};
    if (::poll(&ready, 1, 10) > 0) {
      watched.on_ready();
    }
#endif
  }
  return answer.get();
}

// The answer to request, asked while this thread serves.
inline std::optional<std::string> ask_while_serving(const std::filesystem::path& folder,
                                                    const platform::InstanceRequest& request,
                                                    const Watched& watched) {
  return while_serving<std::optional<std::string>>(
      [&] { return platform::ask_running_copy(folder, request, std::chrono::seconds(10)); },
      watched);
}

}  // namespace tessaloon::test

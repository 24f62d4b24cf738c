#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "platform/busy.h"

namespace tessaloon::test {

// What a busy source answered in time; nothing when it did not.
using TimelyAnswer = std::optional<std::optional<platform::BusyReason>>;

// The source's answer, asked on a thread of the test's own; nothing when it has not come within
// bound. A source that is late then keeps its thread to itself, and the test goes on.
inline TimelyAnswer asked_in_time(platform::BusySource source, std::chrono::milliseconds bound) {
  auto answer = std::make_shared<std::promise<std::optional<platform::BusyReason>>>();
  std::future<std::optional<platform::BusyReason>> told = answer->get_future();
  std::thread([source = std::move(source), answer] { answer->set_value(source()); }).detach();
  if (told.wait_for(bound) != std::future_status::ready)
    return std::nullopt;
  return told.get();
}

}  // namespace tessaloon::test

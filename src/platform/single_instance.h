#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tessaloon::platform {

// How the serving thread's event loop is told of a descriptor: it calls on_ready there whenever
// descriptor is readable, for as long as the claim lives.
using WatchReadable = std::function<void(int descriptor, std::function<void()> on_ready)>;

// This copy's hold on a settings folder: while it lives, no other copy gets one.
class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;

  // From now on each later copy's request runs on_request on the calling thread and is then
  // answered, without ever blocking that thread: on Windows through its message loop, elsewhere
  // through a descriptor handed to watch for its event loop.
  virtual void serve_requests(std::function<void()> on_request, const WatchReadable& watch) = 0;
};

// Claims folder (an existing folder) for this copy; nothing when another copy holds it.
std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder);

// Asks the copy that holds folder to show its settings window; true once it has answered, false
// when no answer came within timeout.
bool ask_running_copy(const std::filesystem::path& folder, std::chrono::milliseconds timeout);

// "Tessaloon-" and a hash of the folder's canonical path: the name every copy on it agrees on.
std::string instance_name(const std::filesystem::path& folder);

}  // namespace tessaloon::platform

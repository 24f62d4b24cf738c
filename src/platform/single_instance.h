#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tessaloon::platform {

// This copy's hold on a settings folder: while it lives, no other copy gets one.
class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;

  // From now on each later copy's request runs on_request and is then answered. On Windows the
  // requests come through the calling thread's message loop; elsewhere on a thread of their own.
  virtual void serve_requests(std::function<void()> on_request) = 0;
};

// Claims folder (an existing folder) for this copy; nothing when another copy holds it.
std::unique_ptr<InstanceClaim> claim_settings_folder(const std::filesystem::path& folder);

// Asks the copy that holds folder to show its settings window; true once it has answered, false
// when no answer came within timeout.
bool ask_running_copy(const std::filesystem::path& folder, std::chrono::milliseconds timeout);

// "Tessaloon-" and a hash of the folder's canonical path: the name every copy on it agrees on.
std::string instance_name(const std::filesystem::path& folder);

}  // namespace tessaloon::platform

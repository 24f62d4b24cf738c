#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaloon::platform {

struct ToastRequest {
  std::string app_id;
  std::string title;
  std::string message;
  std::filesystem::path icon;  // empty: a toast without icon
  std::string duration;        // "short" or "long"
  // The reminder its buttons and a click on its body answer; none: a toast without buttons.
  std::optional<std::uint64_t> answers = std::nullopt;
};

// Whether the toast facility can be used on this system; asked once at start.
bool toast_facility_present();

// Sets the identity that toasts are shown under, which Windows wants before the program's first
// window or icon. Throws std::runtime_error on failure; does nothing where there are no toasts.
void register_toast_identity(const std::string& app_id, const std::filesystem::path& icon);

// Shows one toast. Throws std::runtime_error with a description on any failure.
void show_toast(const ToastRequest& request);

}  // namespace tessaloon::platform

#pragma once

#include <filesystem>
#include <string>

namespace tessaloon::platform {

struct ToastRequest {
  std::string app_id;
  std::string title;
  std::string message;
  std::filesystem::path icon;  // empty: a toast without icon
  std::string duration;        // "short" or "long"
};

// Whether the toast facility can be used on this system; asked once at start.
bool toast_facility_present();

// Shows one toast. Throws std::runtime_error with a description on any failure.
void show_toast(const ToastRequest& request);

}  // namespace tessaloon::platform

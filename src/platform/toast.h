#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/reminder_answer.h"

namespace tessaloon::platform {

struct ToastRequest {
  std::string app_id;
  std::string title;
  std::string message;
  std::filesystem::path icon;  // empty: a toast without icon
  std::string duration;        // "short" or "long"
  // The reminder its buttons and a click on its body answer; none: a toast without buttons.
  std::optional<std::uint64_t> answers = std::nullopt;
  ActionLabels action_labels = platform::action_labels();
};

// Whether the toast facility can be used on this system; asked once at start.
bool toast_facility_present();

// Sets the identity that toasts are shown under, which Windows wants before the program's first
// window or icon, and the registration that lets Windows start this program when a toast of a
// copy that has ended is answered. Throws std::runtime_error on failure; does nothing where
// there are no toasts.
void register_toast_identity(const std::string& app_id, const std::filesystem::path& icon);

// Shows one toast. Throws std::runtime_error with a description on any failure.
void show_toast(const ToastRequest& request);

// The argument Windows starts the program with to hand it the answer to a toast of a copy that
// has ended (COM may add -Embedding).
inline constexpr std::string_view TOAST_ACTIVATED_ARGUMENT = "-ToastActivated";

// Hears the answers to this program's toasts (a button, a click on the body) while it lives.
class ToastActivations {
 public:
  virtual ~ToastActivations() = default;
};

// From now on each answer to one of this program's toasts goes to sink, on the calling thread,
// whose message loop must run. Where there are no toasts, nothing is heard. Throws
// std::runtime_error when the system refuses.
std::unique_ptr<ToastActivations> serve_toast_activations(AnswerSink sink);

// For a copy the system started with -ToastActivated to hand it a toast's answer while another
// copy holds the settings: serves the answers, running the calling thread's messages, until the
// first one comes or timeout has passed. None when none came, and at once where there are no
// toasts.
std::optional<ReminderAnswer> await_toast_activation(std::chrono::milliseconds timeout);

}  // namespace tessaloon::platform

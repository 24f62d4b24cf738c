/*
 * Answers for a system without toasts: the presence check says no and showing one throws, while
 * registration does nothing and waiting returns at once.
 */
#include <stdexcept>

#include "platform/toast.h"

namespace tessaloon::platform {

bool toast_facility_present() {
  return false;
}

void register_toast_identity(const std::string&, const std::filesystem::path&) {}

void show_toast(const ToastRequest&) {
  throw std::runtime_error("no toast facility on this system");
}

// Never null, unlike an awaited answer, which is always empty here.
std::unique_ptr<ToastActivations> serve_toast_activations(AnswerSink) {
  return std::make_unique<ToastActivations>();
}

std::optional<ReminderAnswer> await_toast_activation(std::chrono::milliseconds) {
  return std::nullopt;
}

}  // namespace tessaloon::platform

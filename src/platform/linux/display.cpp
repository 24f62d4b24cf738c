#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "platform/display.h"
#include "platform/system.h"

namespace tessaloon::platform {

namespace {

// xcb_connect has no timeout of its own, so it runs on a thread that is left behind when the
// server keeps silent past the deadline; the process ends soon after, without a display. A probe
// that answered in time is joined, as libXau's buffers are not for two threads at once.
bool x_display_usable(std::chrono::milliseconds deadline) {
  if (environment_path("DISPLAY").empty()) {
    return false;
  }
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> usable = answer->get_future();
  std::thread probe([answer] {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    answer->set_value(connected);
  });
  if (usable.wait_for(deadline) != std::future_status::ready) {
    probe.detach();
    return false;
  }
  probe.join();
  return usable.get();
}

// The socket as libwayland finds it: WAYLAND_DISPLAY itself when absolute, else under
// XDG_RUNTIME_DIR.
bool wayland_display_usable() {
  const std::filesystem::path name = environment_path("WAYLAND_DISPLAY");
  if (name.empty()) {
    return false;
  }
  const std::filesystem::path socket_path =
      name.is_absolute() ? name : environment_path("XDG_RUNTIME_DIR") / name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // With XDG_RUNTIME_DIR unset, "wayland-0" stays relative and is refused here; >= keeps a byte
  // for the null that strcpy adds.
  if (!socket_path.is_absolute() || socket_path.native().size() >= sizeof address.sun_path) {
    return false;
  }
  std::strcpy(address.sun_path, socket_path.c_str());
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    return false;
  }
  const bool usable =
      ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(descriptor);
  return usable;
}

}  // namespace

bool graphical_session_available(std::chrono::milliseconds deadline) {
  return !environment_path("QT_QPA_PLATFORM").empty() || x_display_usable(deadline) ||
         wayland_display_usable();
}

}  // namespace tessaloon::platform

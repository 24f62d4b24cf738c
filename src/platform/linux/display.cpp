/*
 * Tells whether a graphical session can be reached, by connecting to the X or Wayland server and
 * closing again at once. A display variable that is merely set does not pass, since its server may
 * be gone.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>

#include "platform/display.h"
#include "platform/system.h"

namespace tessaloon::platform {

namespace {

bool x_display_usable() {
  if (environment_path("DISPLAY").empty()) {
    return false;
  }
  // xcb_connect returns an object even when it fails, so the error must be asked for and the
  // object disconnected either way.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool usable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return usable;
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

bool graphical_session_available() {
  // A non-empty QT_QPA_PLATFORM is enough by itself: neither server is then tried.
  return !environment_path("QT_QPA_PLATFORM").empty() || x_display_usable() ||
         wayland_display_usable();
}

}  // namespace tessaloon::platform

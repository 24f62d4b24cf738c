/*
 * Asks the X server which window is active and whether its state list holds the full-screen atom.
 * Each call opens its own connection, reads the window manager's properties from the root window
 * and then from the active one, and disconnects on return.
 */
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/linux/busy.h"

namespace tessaloon::platform {

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t atom(xcb_connection_t* x, std::string_view name) {
  // The 1 asks for existing atoms only: a name no client has interned yet gives XCB_ATOM_NONE,
  // which property() turns into an empty list.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(x, 1, static_cast<std::uint16_t>(name.size()), name.data());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(x, cookie, nullptr), std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a window's property; none when it is missing or of another type.
std::vector<std::uint32_t> property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type) {
  if (name == XCB_ATOM_NONE)
    return {};
  // The length counts 32-bit units, so at most 1024 items are read.
  const xcb_get_property_cookie_t cookie = xcb_get_property(x, 0, window, name, type, 0, 1024);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(x, cookie, nullptr), std::free);
  if (!reply || reply->format != 32 || reply->type != type)
    return {};
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes: 8 bytes make two items.
  return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

}  // namespace

std::optional<bool> x11_full_screen_in_front(unsigned own_pid) {
  int screen_number = 0;
  // xcb_connect returns an object even on failure, and that too must go through xcb_disconnect.
  const Connection connection(xcb_connect(nullptr, &screen_number), xcb_disconnect);
  xcb_connection_t* x = connection.get();
  if (xcb_connection_has_error(x))
    return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
  // Walks to the screen the display name selects; for screen 1 that is one step.
  for (int i = 0; i < screen_number && screens.rem > 0; ++i)
    xcb_screen_next(&screens);
  if (screens.rem == 0)
    return std::nullopt;
  const std::vector<std::uint32_t> active =
      property(x, screens.data->root, atom(x, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  if (active.empty())
    return std::nullopt;  // no window manager that tells
  if (active[0] == XCB_WINDOW_NONE)
    return false;
  const std::vector<std::uint32_t> pid =
      property(x, active[0], atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
  // A window without a pid property is taken as another program's and checked further.
  if (!pid.empty() && pid[0] == own_pid)
    return false;
  const std::vector<std::uint32_t> states =
      property(x, active[0], atom(x, "_NET_WM_STATE"), XCB_ATOM_ATOM);
  const xcb_atom_t full_screen = atom(x, "_NET_WM_STATE_FULLSCREEN");
  return full_screen != XCB_ATOM_NONE &&
         std::find(states.begin(), states.end(), full_screen) != states.end();
}

}  // namespace tessaloon::platform

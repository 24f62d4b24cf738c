#pragma once

#include <windows.h>

namespace tessaloon::platform {

// The object a window was created for (its creation parameter), kept in the window's user data
// from WM_NCCREATE on; nullptr for the messages before it.
template <typename Owner>
Owner* window_owner(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace tessaloon::platform

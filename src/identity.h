#pragma once

#include <string_view>

namespace tessaloon {

inline constexpr std::string_view APP_NAME = "Tessaloon";
inline constexpr std::string_view APP_ID = "Tessaloon.PC.Wellness";
// The desktop id: the Linux desktop file's name without ".desktop"; desktop notifications name it.
inline constexpr std::string_view DESKTOP_ID = "org.tessaloon.Tessaloon";
// The class of the tray's hidden window on Windows; the installer finds the running program by
// it (tools/package-windows.sh reads it from this line).
inline constexpr wchar_t TRAY_WINDOW_CLASS[] = L"TessaloonTrayWindow";
// The COM class that Windows hands the answers to the program's toasts to, starting the program
// when none runs; the installer names it on the Start-menu shortcut (tools/package-windows.sh
// reads it from this line).
inline constexpr wchar_t TOAST_ACTIVATOR_CLSID[] = L"{6D153D1D-8205-4408-8CED-4159D1AEE503}";

}  // namespace tessaloon

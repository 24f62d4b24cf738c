#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/tray_icon.h"

namespace tessaloon::platform {

// Menu entry i carries the command id TRAY_FIRST_COMMAND_ID + i in its WM_COMMAND.
inline constexpr UINT TRAY_FIRST_COMMAND_ID = 1;

// The icon's id in the notification area, beside its window.
inline constexpr UINT TRAY_ICON_ID = 1;

// The message the notification area sends the window about the mouse over the icon.
inline constexpr UINT TRAY_CALLBACK_MESSAGE = WM_APP + 1;

// The window of a Win32 tray icon while its run() serves it; nullptr before and after.
HWND tray_window(const TrayIcon& icon);

// The balloon of the icon of window: title and message cut to their fields, the picture icon
// (nullptr: the tray icon's own).
NOTIFYICONDATAW balloon_data(HWND window, const std::wstring& title, const std::wstring& message,
                             HICON icon);

// The tooltip: the title and the lines joined by line breaks, cut at the last whole line that
// fits the 127 characters of the notification area.
std::wstring tooltip_text(const std::string& title, const std::vector<std::string>& lines);

// The popup menu of the entries, check states and visibility read now; a hidden entry keeps its
// command id. A failed reading is said in the language localized gives. The caller destroys it.
HMENU create_tray_menu(const std::vector<TrayMenuEntry>& entries,
                       const Translate& localized = as_written);

// The image whose width is closest to the wanted one (the larger on a tie), or nullptr.
const TrayImage* closest_image(const std::vector<TrayImage>& images, int wanted_width);

// A 32-bit icon with the image's alpha. The caller destroys it.
HICON create_icon(const TrayImage& image);

}  // namespace tessaloon::platform

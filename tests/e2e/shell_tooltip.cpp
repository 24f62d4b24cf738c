// Prints the text of the tooltip the notification area shows now (a tooltip control of the
// shell's, in its own process), for the Windows runs to read what the tray icon says on hover.
// Exits 1 when none shows.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/windows/strings.h"

int main() {
  std::wstring shown;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t class_name[64] = {};
        GetClassNameW(window, class_name, 64);
        if (std::wstring(class_name) != TOOLTIPS_CLASSW || !IsWindowVisible(window) ||
            (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0)
          return TRUE;
        wchar_t text[1024] = {};
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 2000, &copied);
        *reinterpret_cast<std::wstring*>(found) = text;
        return text[0] == L'\0';
      },
      reinterpret_cast<LPARAM>(&shown));
  if (shown.empty())
    return 1;
  std::fputs(tessaloon::platform::to_utf8(shown).c_str(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

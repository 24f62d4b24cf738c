# Sourced by the Windows test scripts: a fresh Wine prefix for this run, removed at exit, in a
# UTF-8 locale (Wine names Unix files in the locale's character set, so Cyrillic paths need it),
# with crash dialogs off. Its fonts are a user's: Wine's own and the system's, nothing mapped or
# added for the tests.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
WINEPREFIX="$(mktemp -d /tmp/tessaloon-wine.XXXXXX)"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1
# A crash prints its backtrace and ends the program instead of waiting in a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
timeout 60 wineserver -w || true

# Every program of the prefix joins one virtual desktop of the given size, whose taskbar takes a
# tray icon at once: on an X server without a system tray Wine waits two seconds for one per icon.
use_virtual_desktop() {
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d shell /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /t REG_SZ /d "$1" /f >/dev/null 2>&1
}

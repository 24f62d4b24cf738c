# Sourced by the Windows test scripts: a fresh Wine prefix for this run, removed at exit, in a
# UTF-8 locale (Wine names Unix files in the locale's character set, so Cyrillic paths need it),
# with crash dialogs off and the Windows emoji fonts mapped to Symbola.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
WINEPREFIX="$(mktemp -d /tmp/tessaloon-wine.XXXXXX)"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1
# A crash prints its backtrace and ends the program instead of waiting in a dialog; Wine has no
# "Segoe UI Emoji", so emoji would be boxes.
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' '' \
  '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
  '"Segoe UI Emoji"="Symbola"' '"Segoe UI Symbol"="Symbola"' >"$WINEPREFIX/session.reg"
wine regedit /S "$(winepath -w "$WINEPREFIX/session.reg")" >/dev/null 2>&1
timeout 60 wineserver -w || true

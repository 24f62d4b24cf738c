# Sourced by the Windows test scripts: a fresh Wine prefix for this run, removed at exit, in a
# UTF-8 locale (Wine names Unix files in the locale's character set, so Cyrillic paths need it),
# with crash dialogs off. Its fonts are a user's: Wine's own and the system's, nothing mapped or
# added for the tests.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
WINEPREFIX="$(mktemp -d /tmp/tessaloon-wine.XXXXXX)"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT

# Runs a tool with what it writes kept out of the log, CRs removed: its standard output in
# $tool_output, its standard error in $tool_errors; returns its status. Files of its own rather
# than a pipe take them, as a wineserver or a program the tool starts would keep them open.
capture() {
  local status=0 out err
  out=$(mktemp "$WINEPREFIX/tool.XXXXXX")
  err=$(mktemp "$WINEPREFIX/tool.XXXXXX")
  "$@" >"$out" 2>"$err" || status=$?
  tool_output=$(tr -d '\r' <"$out")
  tool_errors=$(tr -d '\r' <"$err")
  rm -f "$out" "$err"
  return "$status"
}

# What a tool that ended with status $1 wrote, for a failure's message.
tool_words() {
  printf 'ended with status %d:\n%s\n%s' "$1" "$tool_output" "$tool_errors"
}

# capture, and when the tool fails, its words go to standard error.
quietly() {
  local status=0
  capture "$@" || status=$?
  ((status == 0)) || echo "$* $(tool_words "$status")" >&2
  return "$status"
}

quietly wineboot --init || exit 1
# A crash prints its backtrace and ends the program instead of waiting in a dialog.
quietly wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || exit 1
timeout 60 wineserver -w || true

# Every program of the prefix joins one virtual desktop of the given size, whose taskbar takes a
# tray icon at once: on an X server without a system tray Wine waits two seconds for one per icon.
use_virtual_desktop() {
  quietly wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d shell /f &&
    quietly wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /t REG_SZ /d "$1" /f
}

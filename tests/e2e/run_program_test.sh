#!/usr/bin/env bash
# Runs the built program as a user's session would (Xvfb, a private session bus, a fresh APPDATA)
# and checks what it writes and how it ends.
set -euo pipefail
exe=$1
# The source tree's tools, wherever below tests/ this script lies.
here=$(dirname "$(realpath "$0")")
source "${here%/tests*}/tests/support/needs.sh"
needs dbus-run-session dbus-send Xvfb setpriv xdotool python3 || exit 1
x_display=${here%/tests*}/tools/x-display.sh
private_session=${here%/tests*}/tests/support/private_session.sh
source "${here%/tests*}/tests/support/catalog.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A session's own runtime folder, without which Qt makes one in the temporary folder and leaves it.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Only the last run without a display chooses a language in its settings; the others show Russian.
no_tray_host=$("$catalog" ru Tray 'Tessaloon: нет области уведомлений (StatusNotifierItem) — значок появится, когда она запустится.')
no_display_entry=(Startup 'Tessaloon: нет графического сеанса (DISPLAY и WAYLAND_DISPLAY не заданы или дисплей недоступен).')
no_display=$("$catalog" ru "${no_display_entry[@]}")
no_display_en=$("$catalog" en "${no_display_entry[@]}")

# Starts the program and waits until its tray icon is on the bus, its failure box shows or it has
# ended, at most 10 s, then until its standard error holds the line $2 if one is given, at most
# 20 s (the missing tray host is told 10 s after the start, later on a loaded machine);
# then runs the script $3, if one is given, with the program and the folder; then sends SIGTERM.
# The session has no tray host.
run_and_terminate() {
  local dir=$1 awaited=${2:-} while_up=${3:-}
  "$private_session" "$x_display" -screen 0 800x600x24 -- bash -c '
    "$0" >"$1/out" 2>"$1/err" & pid=$!
    tray_up() {
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | grep -q "StatusNotifierItem-$pid-"
    }
    box_up() { xdotool search --onlyvisible --name "^Tessaloon\$" >/dev/null; }
    for _ in $(seq 100); do
      tray_up || box_up || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.1
    done
    for _ in $(seq 200); do
      [[ -z $2 ]] || grep -qxF "$2" "$1/err" && break
      sleep 0.1
    done
    [[ -z $3 ]] || bash "$3" "$0" "$1"
    kill -TERM "$pid" 2>/dev/null
    status=0; wait "$pid" || status=$?
    echo "$status" >"$1/rc"' "$exe" "$dir" "$awaited" "$while_up"
}

# A fresh user: the first-run hint alone on standard output (the first reminder after the
# shortest default interval), the settings folder made with the hint's marker, no settings file
# written, a clean end; a tray host that has not come 10 s after the start is worth one line, not
# before. A second start shows no hint.
fresh=$work/fresh
mkdir -p "$fresh/home"
APPDATA=$fresh/roaming HOME=$fresh/home run_and_terminate "$fresh" "$no_tray_host"
[ "$(cat "$fresh/rc")" = 0 ] || fail "SIGTERM should end the program with status 0, got $(cat "$fresh/rc"):
$(cat "$fresh/err")"
hint="[$("$catalog" ru FirstRun '%1 работает' Tessaloon)] $("$catalog" ru FirstRun \
  'Значок в области уведомлений: меню по правой кнопке.') $("$catalog" ru FirstRun \
  'Первое напоминание — через %1 мин.' 20)"
[ "$(cat "$fresh/out")" = "$hint" ] || fail "a first start shows the hint alone: $(cat "$fresh/out")"
[ -e "$fresh/roaming/Tessaloon/first-run-hint-shown" ] || fail "the hint left no marker"
[ "$(grep -cxF "$no_tray_host" "$fresh/err")" = 1 ] || fail "no line on the missing tray host: $(cat "$fresh/err")"
[ -d "$fresh/roaming/Tessaloon" ] || fail "the settings folder was not created"
# The process ends without the runtime's exit handlers, so a sanitizer's report is seen only here.
! grep -q 'Sanitizer' "$fresh/err" || fail "a sanitizer reported: $(cat "$fresh/err")"
[ ! -e "$fresh/roaming/Tessaloon/config.json" ] || fail "start-up or exit wrote the settings file"
APPDATA=$fresh/roaming HOME=$fresh/home run_and_terminate "$fresh"
[ ! -s "$fresh/out" ] || fail "a later start writes nothing to standard output: $(cat "$fresh/out")"

# An empty APPDATA means the home folder.
empty=$work/empty
mkdir -p "$empty/home"
APPDATA= HOME=$empty/home run_and_terminate "$empty"
! grep -qF "$no_tray_host" "$empty/err" || fail "the missing tray host was reported before 10 s"
[ -d "$empty/home/Tessaloon" ] || fail "with APPDATA empty the settings folder belongs under the home folder"

# Commands from a shell reach the running copy: a pause of an hour says until when, the JSON
# status parses and agrees, resume brings the countdowns back; a bogus option gives 2, and with
# no copy running a command gives 3.
commands=$work/commands
mkdir -p "$commands/home"
cat >"$commands/while_up.sh" <<'SCRIPT'
exe=$1 dir=$2
"$exe" --pause 1h; echo "pause $?" >>"$dir/commands"
"$exe" --status >"$dir/paused"; echo "status $?" >>"$dir/commands"
"$exe" --status --json >"$dir/paused.json"
"$exe" --resume; echo "resume $?" >>"$dir/commands"
"$exe" --status >"$dir/resumed"
"$exe" --bogus 2>/dev/null; echo "bogus $?" >>"$dir/commands"
SCRIPT
APPDATA=$commands/roaming HOME=$commands/home run_and_terminate "$commands" "" "$commands/while_up.sh"
[ "$(cat "$commands/commands" 2>/dev/null)" = $'pause 0\nstatus 0\nresume 0\nbogus 2' ] ||
  fail "commands to the running copy: $(cat "$commands/commands" "$commands/err" 2>/dev/null)"
python3 - "$commands" "$("$catalog" ru Tooltip 'Пауза до %1')" <<'PY' || fail "the status while paused: $(cat "$commands/paused" "$commands/paused.json")"
import json, sys
folder, line = sys.argv[1], sys.argv[2]
status = json.load(open(folder + "/paused.json"))
assert status["paused"] is True and status["held_by"] is None, status
assert open(folder + "/paused").read() == line.replace("%1", status["paused_until"][11:16]) + "\n"
assert all(entry["next_in_s"] is not None for entry in status["categories"].values() if entry["enabled"])
PY
[ "$(wc -l <"$commands/resumed")" = 4 ] || fail "resume brings the four countdowns back: $(cat "$commands/resumed")"
status=0
APPDATA=$commands/roaming "$exe" --status 2>"$commands/none" || status=$?
[ "$status" = 3 ] && [ "$(cat "$commands/none")" = "$("$catalog" ru CommandLine 'Tessaloon не запущен.')" ] ||
  fail "with no copy running --status gives 3 and says so, got $status: $(cat "$commands/none")"

# A malformed settings file is left exactly as it was.
broken=$work/broken
mkdir -p "$broken/roaming/Tessaloon" "$broken/home"
printf '{"paused": true,}' >"$broken/roaming/Tessaloon/config.json"
APPDATA=$broken/roaming HOME=$broken/home run_and_terminate "$broken"
[ "$(cat "$broken/roaming/Tessaloon/config.json")" = '{"paused": true,}' ] || fail "a malformed file was changed"

# A file in place of the settings folder ends start-up with an error before anything is written.
blocked=$work/blocked
mkdir -p "$blocked/roaming"
echo "in the way" >"$blocked/roaming/Tessaloon"
status=0
QT_QPA_PLATFORM=offscreen APPDATA=$blocked/roaming "$exe" >"$blocked/out" 2>"$blocked/err" || status=$?
[ "$status" != 0 ] || fail "a file in place of the settings folder must end start-up with a failure status"
[ ! -s "$blocked/out" ] || fail "nothing may be written to standard output: $(cat "$blocked/out")"
blocked_line=$("$catalog" ru Startup 'Не удалось создать папку настроек %1')
blocked_line="Tessaloon: ${blocked_line/\%1/$blocked/roaming/Tessaloon}: $("$catalog" ru Reason 'на месте папки лежит файл')"
[ "$(cat "$blocked/err")" = "$blocked_line" ] ||
  fail "a file in place of the settings folder: stderr is \"$(cat "$blocked/err")\", not \"$blocked_line\""

# Without a display (and no platform chosen for Qt), one line on standard error and status 1,
# before anything else happens.
for session in "" "DISPLAY=" "DISPLAY=:4711" "WAYLAND_DISPLAY=$work/no-compositor" "QT_QPA_PLATFORM="; do
  dir=$work/no-display
  rm -rf "$dir" && mkdir -p "$dir"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $session APPDATA="$dir/roaming" "$exe" \
    >"$dir/out" 2>"$dir/err" || status=$?
  [ "$status" = 1 ] || fail "without a display ($session) the status must be 1, got $status"
  [ "$(cat "$dir/err")" = "$no_display" ] || fail "without a display ($session) stderr is: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] && [ ! -e "$dir/roaming" ] || fail "without a display ($session) nothing else may happen"
done
# The line is in the language of the settings, read before the display is looked for.
english=$work/no-display-en
mkdir -p "$english/roaming/Tessaloon"
echo '{"language": "en"}' >"$english/roaming/Tessaloon/config.json"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM APPDATA="$english/roaming" "$exe" \
  >/dev/null 2>"$english/err" || true
[ "$(cat "$english/err")" = "$no_display_en" ] || fail "settings in English, without a display: $(cat "$english/err")"

# The icon lies in the data folder: beside the executable, or in ../share/tessaloon of an installed
# tree. Without it the program runs on a plain green square; a file there that is no image ends
# start-up with an error.
for case in missing garbage installed-garbage; do
  dir=$work/icon-$case
  mkdir -p "$dir/bin" "$dir/home"
  cp "$exe" "$dir/bin/tessaloon"
  if [ "$case" = garbage ]; then
    mkdir -p "$dir/bin/assets"
    echo "not an icon" >"$dir/bin/assets/icon.ico"
  elif [ "$case" = installed-garbage ]; then
    mkdir -p "$dir/share/tessaloon/assets"
    echo "not an icon" >"$dir/share/tessaloon/assets/icon.ico"
  fi
  exe_copy=$dir/bin/tessaloon
  (exe=$exe_copy APPDATA=$dir/roaming HOME=$dir/home run_and_terminate "$dir")
done
[ "$(cat "$work/icon-missing/rc")" = 0 ] || fail "a missing icon must not stop the program: $(cat "$work/icon-missing/err")"
[ "$(cat "$work/icon-garbage/rc")" != 0 ] || fail "an icon file that is no image must end start-up with a failure"
grep -q 'icon' "$work/icon-garbage/err" || fail "the bad icon must be named on standard error: $(cat "$work/icon-garbage/err")"
grep -q "$work/icon-installed-garbage/share/tessaloon/assets/icon.ico" "$work/icon-installed-garbage/err" ||
  fail "an installed tree's icon must be read from share/tessaloon: $(cat "$work/icon-installed-garbage/err")"

if [ "$failures" = 0 ]; then
  echo "program run: all checks passed"
fi
exit "$failures"

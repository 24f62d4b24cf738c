# Sourced by the tests that run the built program on an X server of their own: the test runs
# again inside a private session bus with desktop settings of its own (private_session.sh). Gives $exe (the program), $work (a folder that goes at the
# end, with the processes $server and $program), settings with a movement reminder every minute
# in the run's language (tests/support/catalog.sh), $faketime_lib, start_x, the program's runs and
# their checks (start_program, shown_text, reminder_times, fail, finish...), and needs
# (tests/support/needs.sh) for the tools the test calls itself.
# The source tree, wherever below tests/ the test lies.
here=$(dirname "$(realpath "$0")")
source "${here%/tests*}/tests/support/needs.sh"
needs dbus-run-session Xvfb setpriv libfaketime python3 || exit 1
if [[ "${1:-}" != --inside ]]; then
  exec "${here%/tests*}/tests/support/private_session.sh" "$0" --inside "$@"
fi
exe=$2
source "${here%/tests*}/tools/x-display.sh"
work=$(mktemp -d)
server=
program=
notifyd=
# Ends a process, however it takes the request.
end() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}
cleanup() {
  [[ -n $program ]] && end "$program"
  [[ -n $notifyd ]] && end "$notifyd"
  [[ -n $server ]] && end "$server"
  rm -rf "$work"
}
trap cleanup EXIT
# Preloaded through env, which execs, rather than the faketime command, which forks: the pid we
# keep is then the process itself.
faketime_lib=$(tool_path libfaketime)

mkdir -p "$work/appdata/Tessaloon" "$work/home"
# A session's own runtime folder, without which Qt makes one in the temporary folder and leaves it.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
source "${here%/tests*}/tests/support/catalog.sh"
cat >"$work/appdata/Tessaloon/config.json" <<JSON
{"intervals_min": {"movement": 1, "eye": 20, "posture": 60, "water": 45},
 "enabled": {"movement": true, "eye": false, "posture": false, "water": false},
 "autostart": false, "paused": false, "language": "$run_language"}
JSON

movement_title=$(shown_text Reminder 'Пора размяться!')
eye_title=$(shown_text Reminder 'Дай отдых глазам')

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the program as run NAME behind the launcher words that follow (such as env VAR=VALUE),
# with the settings in $work/appdata: its lines go to $work/NAME.out as "<ms since its start>
# <line>", its standard error to $work/NAME.err. Sets $program.
start_program() {
  local name=$1
  shift
  : >"$work/$name.out"
  run_started=$(date +%s%N)
  APPDATA=$work/appdata HOME=$work/home "$@" "$exe" \
    > >(while IFS= read -r line; do echo "$(elapsed_ms) $line"; done >>"$work/$name.out") \
    2>"$work/$name.err" &
  program=$!
}
# The times (ms since the start) of the reminders in run output $1, a line "[title] message" each,
# whose title is one of those that follow.
reminder_times() {
  local file=$1
  shift
  printf '%s\n' "$@" | awk 'FNR == NR {wanted["[" $0 "]"]; next}
    {line = substr($0, index($0, " ") + 1); title = substr(line, 1, index(line, "] "))}
    title in wanted {print $1}' - "$file"
}
# Milliseconds since the latest start_program.
elapsed_ms() { echo $((($(date +%s%N) - run_started) / 1000000)); }
stop_program() {
  end "$program"
  program=
}

# Asks "$@" every 0.1 s until it holds, for at most $1 seconds; false when it never did.
wait_until() {
  local tenths=$(($1 * 10)) i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The texts of the program's tray tooltip, without its pictures; gdbus's error and a failure
# while its icon is not on the bus.
tooltip() {
  gdbus call --session --dest "org.kde.StatusNotifierItem-$program-1" \
    --object-path /StatusNotifierItem --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem ToolTip | grep -oP "'[^']*'" | tr '\n' ' '
}
# Whether the tooltip holds (or lacks) a text; what it said, or why it could not be read, is left
# in $shown for the failure's message.
tooltip_has() { shown=$(tooltip 2>&1) && [[ $shown == *"$1"* ]]; }
tooltip_lacks() { shown=$(tooltip 2>&1) && [[ $shown != *"$1"* ]]; }

# The end of the test: its status, and on a failure what each run wrote.
finish() {
  ((failures == 0)) && return 0
  local file
  for file in "$work"/*.out "$work"/*.err; do
    echo "--- $(basename "$file"):"
    cat "$file"
  done
  exit 1
}

# Starts xfce4-notifyd on the display (the caller needs xfce4-notifyd) and waits until it serves
# the run's notifications; false when it did not take org.freedesktop.Notifications in 10 s.
start_notifyd() {
  "$(tool_path xfce4-notifyd)" >/dev/null 2>&1 &
  notifyd=$!
  wait_until 10 notifyd_serves
}
# Asked of the bus, not of the name, which would have the bus start another xfce4-notifyd.
notifyd_serves() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications | grep -q true
}

# Starts Xvfb, after the given command prefix if any, and makes it the display.
start_x() {
  x_display_start "$@" Xvfb -screen 0 320x240x24
  server=$x_display_pid
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE
}

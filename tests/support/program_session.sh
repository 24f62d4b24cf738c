# Sourced by the tests that run the built program on an X server of their own: the test runs
# again inside a private session bus. Gives $exe (the program), $work (a folder that goes at the
# end, with the processes $server and $program), settings with a movement reminder every minute,
# $faketime_lib and start_x.
if [[ "${1:-}" != --inside ]]; then
  exec dbus-run-session -- "$0" --inside "$@"
fi
exe=$2
# The source tree's tools, wherever below tests/ the test lies.
here=$(dirname "$(realpath "$0")")
source "${here%/tests*}/tools/x-display.sh"
work=$(mktemp -d)
server=
program=
# Ends a process, however it takes the request.
end() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}
cleanup() {
  [[ -n $program ]] && end "$program"
  [[ -n $server ]] && end "$server"
  rm -rf "$work"
}
trap cleanup EXIT
# Preloaded through env, which execs, rather than the faketime command, which forks: the pid we
# keep is then the process itself.
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n 1)

mkdir -p "$work/appdata/Tessaloon" "$work/home"
# A session's own runtime folder, without which Qt makes one in the temporary folder and leaves it.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$work/appdata/Tessaloon/config.json" <<'JSON'
{"intervals_min": {"movement": 1, "eye": 20, "posture": 60, "water": 45},
 "enabled": {"movement": true, "eye": false, "posture": false, "water": false},
 "autostart": false, "paused": false}
JSON

# Starts Xvfb, after the given command prefix if any, and makes it the display.
start_x() {
  x_display_start "$@" Xvfb -screen 0 320x240x24
  server=$x_display_pid
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE
}

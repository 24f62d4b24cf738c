#!/usr/bin/env bash
# in_session.sh SCRIPT.py [--program PATH]: runs a bench script against the built program (or
# PATH) in a session of its own: an Xvfb and a private session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$1
program=$here/../build/default/tessaloon
[ "${2:-}" = --program ] && program=$3
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 800x600x24 2>/dev/null; }
trap 'kill "$XVFB_PID" 2>/dev/null' EXIT
read -r display <&"${XVFB[0]}"
DISPLAY=:$display dbus-run-session -- /usr/bin/python3 "$here/$script" "$program"

#!/usr/bin/env bash
# One huge D-Bus request at a time against the built program (or --program PATH), in a session of
# its own: an Xvfb and a private session bus. Prints memory before, at the peak and after each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$here/../build/default/tessaloon
[ "${1:-}" = --program ] && program=$2
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 800x600x24 2>/dev/null; }
trap 'kill "$XVFB_PID" 2>/dev/null' EXIT
read -r display <&"${XVFB[0]}"
DISPLAY=:$display dbus-run-session -- /usr/bin/python3 "$here/huge_requests.py" "$program"

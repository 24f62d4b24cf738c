#!/usr/bin/env bash
# Runs COMMAND on a session bus of its own whose desktop settings and runtime folder are its own
# too: the bus, every service it starts and COMMAND keep them (XDG_CONFIG_HOME, XDG_RUNTIME_DIR)
# in a fresh folder that goes at the end. In the user's folders, the do-not-disturb that one run
# sets through the xfconfd its bus starts would be read by the xfconfd of every run started
# meanwhile, whose reminders it would hold; and the accessibility bus of one run would take the
# socket of another's on a display number used again.
#
# Run: tests/support/private_session.sh COMMAND [ARG...]; exits with COMMAND's status.
set -euo pipefail
settings=$(mktemp -d)
# The services leave after the bus has gone, and xfconfd saves as it leaves: removed before, the
# folder would be made again.
services_gone() { ! grep -qsxzF "XDG_CONFIG_HOME=$settings" /proc/[0-9]*/environ; }
remove_settings() {
  for _ in $(seq 50); do
    services_gone && break
    sleep 0.1
  done
  rm -rf "$settings"
}
trap remove_settings EXIT
status=0
mkdir -m 700 "$settings/runtime"
XDG_CONFIG_HOME=$settings XDG_RUNTIME_DIR=$settings/runtime dbus-run-session -- "$@" || status=$?
exit "$status"

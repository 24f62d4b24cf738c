#!/usr/bin/env bash
# An X server of the caller's own. Xvfb picks a free display number itself and reports it through
# -displayfd, so servers started at the same moment never reach for the same number. -noreset:
# like a desktop's server, it stays as it is when its last client leaves. The server ends with
# the shell that started it.
#
# Run around a command: tools/x-display.sh [Xvfb OPTION...] -- COMMAND [ARG...]
#   runs COMMAND with DISPLAY naming a fresh server, ends the server, exits with COMMAND's status.
# Sourced:              source tools/x-display.sh; x_display_start [LAUNCHER...] Xvfb [OPTION...]
#   starts the server (behind LAUNCHER, such as env VAR=VALUE), exports DISPLAY and keeps the
#   server's pid in x_display_pid; x_display_stop ends it and waits for it.

x_display_start() {
  local fd number=
  # Only the server holds the pipe's write end, so the read ends when the server does. One read,
  # one timeout: a read -t that times out can lose what it had already taken in.
  exec {fd}< <(exec setpriv --pdeathsig TERM "$@" -displayfd 3 -noreset -nolisten tcp \
    3>&1 >/dev/null 2>&1)
  x_display_pid=$!
  # Xvfb writes the number once it accepts connections.
  read -r -t 20 -u "$fd" number || true
  exec {fd}<&-
  if [[ -z $number ]]; then
    echo "x-display: the X server ($*) gave no display number" >&2
    x_display_stop
    return 1
  fi
  export DISPLAY=:$number
}

x_display_stop() {
  [[ -n ${x_display_pid:-} ]] || return 0
  kill "$x_display_pid" 2>/dev/null || true
  wait "$x_display_pid" 2>/dev/null || true
  x_display_pid=
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  options=()
  while (($#)) && [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  if (($# < 2)); then
    echo "usage: $0 [Xvfb OPTION...] -- COMMAND [ARG...]" >&2
    exit 2
  fi
  shift
  x_display_start Xvfb "${options[@]}"
  status=0
  "$@" || status=$?
  x_display_stop
  exit "$status"
fi

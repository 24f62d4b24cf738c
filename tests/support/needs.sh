#!/usr/bin/env bash
# The tools the end-to-end runs call, each with the Debian package that brings it (installed by
# tools/install-deps.sh --tests, or --windows for Wine's runs). A run names what it calls before it starts, so that
# a missing tool fails it with a line such as "needs gdbus (libglib2.0-bin)" rather than with a
# verdict on the program.
#
# Sourced:  source tests/support/needs.sh; needs TOOL...; tool_path TOOL
#   needs returns 1 after one line on standard error per missing tool; tool_path prints where a
#   tool lies.
# Run:      tests/support/needs.sh TOOL... [-- COMMAND [ARG...]]
#   exits 1 the same way, else runs COMMAND in its place (the Python runs and their sessions).

declare -A NEEDED_PACKAGES=(
  [dbus-run-session]=dbus-daemon
  [dbus-send]=dbus-bin
  [gdbus]=libglib2.0-bin
  [Xvfb]=xvfb
  [setpriv]=util-linux
  [script]=bsdutils
  [mount]=mount
  [xdotool]=xdotool
  [xmessage]=x11-utils
  [xfwm4]=xfwm4
  [xfce4-notifyd]=xfce4-notifyd
  [xfconf-query]=xfconf
  [import]=imagemagick
  [convert]=imagemagick
  [xwininfo]=x11-utils
  [xprop]=x11-utils
  [xterm]=xterm
  [wine]=wine
  [wineboot]=wine
  [winepath]=wine
  [unzip]=unzip
  [libfaketime]=faketime
  [python3]=python3
  [python3-gi]=python3-gi
  [python3-pyatspi]=python3-pyatspi
  [at-spi-bus-launcher]=at-spi2-core
)

# Tools that are no command on the PATH: where Debian puts them.
declare -A NEEDED_FILES=(
  [libfaketime]='/usr/lib/*/faketime/libfaketime.so.1'
  [xfce4-notifyd]='/usr/lib/*/xfce4/notifyd/xfce4-notifyd'
  [at-spi-bus-launcher]='/usr/libexec/at-spi-bus-launcher'
  [python3]='/usr/bin/python3'
)

# Python modules, as the runs' /usr/bin/python3 imports them.
declare -A NEEDED_MODULES=([python3-gi]=gi [python3-pyatspi]=pyatspi)

tool_path() {
  local found
  if [[ -n ${NEEDED_MODULES[$1]:-} ]]; then
    /usr/bin/python3 -c "import ${NEEDED_MODULES[$1]}" 2>/dev/null && echo "${NEEDED_MODULES[$1]}"
  elif [[ -n ${NEEDED_FILES[$1]:-} ]]; then
    found=$(compgen -G "${NEEDED_FILES[$1]}" | head -n 1)
    [[ -n $found ]] && echo "$found"
  else
    command -v "$1"
  fi
}

needs() {
  local tool missing=0
  for tool in "$@"; do
    if [[ -z ${NEEDED_PACKAGES[$tool]:-} ]]; then
      echo "needs.sh: no package known for $tool" >&2
      missing=1
    elif ! tool_path "$tool" >/dev/null; then
      echo "needs $tool (${NEEDED_PACKAGES[$tool]})" >&2
      missing=1
    fi
  done
  return "$missing"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  tools=()
  while (($#)) && [[ $1 != -- ]]; do
    tools+=("$1")
    shift
  done
  needs "${tools[@]}" || exit 1
  if (($#)); then
    shift
    exec "$@"
  fi
fi

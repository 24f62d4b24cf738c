#!/usr/bin/env bash
# The runs' private sessions (tests/support/private_session.sh) keep the desktop's settings to
# themselves: the xfconfd of one reads no do-not-disturb left in the user's folder by a run beside
# it, what it sets stays out of that folder, and its own folder goes with it.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "${here%/tests*}/tests/support/needs.sh"
needs dbus-run-session xfconf-query || exit 1
private_session=${here%/tests*}/tests/support/private_session.sh
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
unset XDG_CONFIG_HOME
export HOME=$home
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

channel=$home/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-notifyd.xml
mkdir -p "$(dirname "$channel")"
cat >"$channel" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-notifyd" version="1.0">
  <property name="do-not-disturb" type="bool" value="true"/>
</channel>
XML
cp "$channel" "$home/left"
do_not_disturb() { xfconf-query -c xfce4-notifyd -p /do-not-disturb 2>/dev/null || echo unset; }
export -f do_not_disturb

# On a plain session bus the user's folder holds, as it did for every run beside another.
shared=$(dbus-run-session -- bash -c do_not_disturb 2>/dev/null)
[[ $shared == true ]] || fail "a plain session read do-not-disturb \"$shared\", not the user's true"
own=$("$private_session" bash -c do_not_disturb 2>/dev/null)
[[ $own == unset ]] || fail "a private session read do-not-disturb \"$own\" from the user's folder"

folder=$("$private_session" bash -c \
  'xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s false && echo "$XDG_CONFIG_HOME"' \
  2>/dev/null)
cmp -s "$channel" "$home/left" || fail "a private session changed the user's settings: $(cat "$channel")"
[[ -n $folder && ! -e $folder ]] || fail "the private session's settings folder \"$folder\" stayed"
((failures == 0))

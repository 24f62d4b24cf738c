#!/usr/bin/env bash
# Runs the built program at real speed while libfaketime sets its wall clock back an hour (its
# steady clock untouched): reminders due every minute go on within the next waits, and a pause of
# 30 minutes keeps the time it had left, ending on time rather than an hour late.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
start_x

# The offset is read from the file at every reading, so writing it sets the program's clock.
clock_file=$work/offset
set_clock() { echo "$1" >"$clock_file"; }
set_clock "+0"
start=$(date +%s%N)
elapsed_ms() { echo $((($(date +%s%N) - start) / 1000000)); }
APPDATA=$work/appdata HOME=$work/home \
  env LD_PRELOAD="$faketime_lib" FAKETIME_TIMESTAMP_FILE="$clock_file" FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0 "$exe" \
  > >(while IFS= read -r line; do echo "$(elapsed_ms) $line"; done >"$work/out") \
  2>"$work/err" &
program=$!

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
reminders() { cat "$work/out" 2>/dev/null | grep -c '\[Пора размяться!\]' || true; }
# Waits up to $2 s for the reminder count to reach $1; the time it came, in ms, or nothing.
reminder_by() {
  for ((i = 0; i < $2 * 10; i++)); do
    if (($(reminders) >= $1)); then
      awk '/\[Пора размяться!\]/ {print $1}' "$work/out" | sed -n "$1p"
      return
    fi
    sleep 0.1
  done
}
item="org.kde.StatusNotifierItem-$program-1"
menu_call() { gdbus call --session --dest "$item" --object-path /MenuBar --method "$@"; }
# The tooltip's texts, without its pictures.
tooltip() {
  gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip |
    grep -oP "'[^']*'" | tr '\n' ' '
}

first=$(reminder_by 1 75)
[[ -n $first ]] || fail "no reminder in the first 75 s"
sleep 30
set_back=$(elapsed_ms)
set_clock "-1h"
second=$(reminder_by 2 125)
if [[ -z $second ]]; then
  fail "no reminder in the 125 s after the clock was set back an hour"
else
  echo "clock set back at ${set_back} ms: next reminder after $((second - set_back)) ms"
fi

# The pause: 28 of its minutes pass at once and are seen by the next step, a minute later; then
# the clock goes back an hour, and the pause still ends when its 30 minutes are over.
pause_id=$(menu_call com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' |
  grep -oP "\(\d+, \{[^{}]*'label': <'Пауза на 30 минут'>" | grep -oP '^\(\K\d+' || true)
[[ -n $pause_id ]] || fail "no menu item \"Пауза на 30 минут\""
paused=$(elapsed_ms)
menu_call com.canonical.dbusmenu.Event -- "$pause_id" clicked '<0>' 0 >/dev/null
sleep 2
tooltip | grep -q 'Пауза до' || fail "the pause does not show in the tooltip: $(tooltip)"
set_clock "-32m"
sleep 63
set_clock "-92m"
ended=
for ((i = 0; i < 1000; i++)); do
  if ! tooltip | grep -q 'Пауза до'; then
    ended=$(elapsed_ms)
    break
  fi
  sleep 0.1
done
# On time is two minutes after the click: 28 minutes skipped, 2 lived.
if [[ -z $ended ]]; then
  fail "the pause still held 100 s after the clock went back: $(tooltip)"
else
  echo "pause of 30 minutes ended $((ended - paused)) ms after the click (on time: 120000)"
  ((ended - paused <= 125000)) || fail "the pause ended $((ended - paused)) ms after the click"
fi
if ((failures)); then
  echo "the program wrote:"
  cat "$work/out" "$work/err"
  exit 1
fi

#!/usr/bin/env bash
# Runs the built program with its clock sped up 60 times (libfaketime), a minute a second, and
# movement due every minute. Working hours that start five minutes from now hold the reminders,
# the tooltip says until when, and the reminders come once the hours begin; hours that hold now
# let them through at once.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
start_x

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program with the given working hours; $program, and its output in $work/out as
# "<ms since the start> <line>".
run_with_hours() {
  cat >"$work/appdata/Tessaloon/config.json" <<JSON
{"intervals_min": {"movement": 1, "eye": 20, "posture": 60, "water": 45},
 "enabled": {"movement": true, "eye": false, "posture": false, "water": false},
 "autostart": false, "paused": false,
 "work_hours": {"enabled": true, "days": [1, 2, 3, 4, 5, 6, 7], "from": "$1", "to": "$2"}}
JSON
  start=$(date +%s%N)
  APPDATA=$work/appdata HOME=$work/home \
    env LD_PRELOAD="$faketime_lib" FAKETIME="+0 x60" ASAN_OPTIONS=verify_asan_link_order=0 "$exe" \
    > >(while IFS= read -r line; do echo "$((($(date +%s%N) - start) / 1000000)) $line"; done \
      >"$work/out") 2>"$work/err" &
  program=$!
}
stop_program() {
  end "$program"
  program=
}
first_reminder_ms() { awk '/\[Пора размяться!\]/ {print $1; exit}' "$work/out"; }
tooltip() {
  gdbus call --session --dest "org.kde.StatusNotifierItem-$program-1" \
    --object-path /StatusNotifierItem --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem ToolTip 2>/dev/null | grep -oP "'[^']*'" | tr '\n' ' ' || true
}

# Outside: the hours start at the fifth whole minute from now, about five seconds away.
from=$(date -d '+5 min' +%H:%M)
to=$(date -d '+3 hours' +%H:%M)
run_with_hours "$from" "$to"
shown=
for ((i = 0; i < 50; i++)); do
  shown=$(tooltip)
  [[ $shown == *"Вне рабочего времени до $from"* ]] && break
  sleep 0.1
done
[[ $shown == *"Вне рабочего времени до $from"* ]] ||
  fail "the tooltip does not say until when: $shown"
sleep 12
first=$(first_reminder_ms)
if [[ -z $first ]]; then
  fail "no reminder once the hours had begun"
else
  # Four to five program minutes pass before the start, then one of movement's countdown.
  ((first >= 4000)) || fail "a reminder at $first ms, before the hours began at $from"
  echo "hours from $from: first reminder after $first ms (start plus a minute: 5000-6000)"
fi
[[ $(tooltip) != *"Вне рабочего времени"* ]] || fail "still outside once the hours began"
stop_program

# Inside: the hours hold now, so movement comes a minute on, a second of real time.
run_with_hours "$(date -d '-1 hour' +%H:%M)" "$(date -d '+1 hour' +%H:%M)"
sleep 4
first=$(first_reminder_ms)
[[ -n $first ]] && ((first < 2500)) || fail "no reminder within the hours: ${first:-none}"
echo "hours around now: first reminder after ${first:-no} ms"
stop_program

if ((failures)); then
  echo "the program wrote:"
  cat "$work/out" "$work/err"
  exit 1
fi

#!/usr/bin/env bash
# Runs the built program with its clock sped up 60 times (libfaketime), a minute a second, and
# movement due every minute. Working hours that start five minutes from now hold the reminders,
# the tooltip says until when, and the reminders come once the hours begin; hours that hold now
# let them through a minute after the start.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
needs gdbus
start_x

# Runs the program as run $1 with working hours from $2 to $3.
run_with_hours() {
  cat >"$work/appdata/Tessaloon/config.json" <<JSON
{"intervals_min": {"movement": 1, "eye": 20, "posture": 60, "water": 45},
 "enabled": {"movement": true, "eye": false, "posture": false, "water": false},
 "autostart": false, "paused": false, "language": "$run_language",
 "work_hours": {"enabled": true, "days": [1, 2, 3, 4, 5, 6, 7], "from": "$2", "to": "$3"}}
JSON
  start_program "$1" env LD_PRELOAD="$faketime_lib" FAKETIME="+0 x60" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0
}
# The first reminder of run $1, in ms since its start; false while none has come.
first_reminder_ms() {
  first=$(reminder_times "$work/$1.out" "$movement_title" | head -n 1)
  [[ -n $first ]]
}

# Outside: the hours start at the fifth whole minute from now, 4 to 5 s of real time away; the
# program's clock starts with its process.
from=$(date -d '+5 min' +%H:%M)
outside_until=$(shown_text Tooltip 'Вне рабочего времени до %1' "$from")
outside=$(shown_text Tooltip 'Вне рабочего времени')
run_with_hours outside "$from" "$(date -d '+3 hours' +%H:%M)"
wait_until 10 tooltip_has "$outside_until" ||
  fail "the tooltip does not say until when: $shown"
if wait_until 20 first_reminder_ms outside; then
  ((first >= 4000)) || fail "a reminder at $first ms, before the hours began at $from"
  echo "hours from $from: first reminder after $first ms (start plus a minute: 5000-6000)"
else
  fail "no reminder in the 20 s after the hours began"
fi
tooltip_lacks "$outside" || fail "still outside once the hours began: $shown"
stop_program

# Inside: the hours hold now, so movement comes a minute after the scheduler starts, a second of
# real time after the icon shows (however long the start took on a loaded machine).
run_with_hours inside "$(date -d '-1 hour' +%H:%M)" "$(date -d '+1 hour' +%H:%M)"
if ! wait_until 20 tooltip_has ""; then
  fail "no tray icon: $shown"
elif ! up=$(elapsed_ms) || ! wait_until 10 first_reminder_ms inside; then
  fail "no reminder within the hours in the 10 s after the icon showed"
else
  echo "hours around now: first reminder $((first - up)) ms after the icon showed (about 1000)"
  ((first - up < 2500)) || fail "the first reminder within the hours came $((first - up)) ms late"
fi
stop_program
finish

#!/usr/bin/env bash
# Runs the built program with its clock and the X server's sped up 60 times (libfaketime), so a
# minute passes in a second: with movement due every minute, reminders come while the mouse
# moves, stop once the X idle time passes five minutes, and come again after the mouse moves.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
needs xdotool
sped_up=(env LD_PRELOAD="$faketime_lib" FAKETIME="+0 x60" ASAN_OPTIONS=verify_asan_link_order=0)
start_x "${sped_up[@]}"

# One timeline for every run of the test.
run_started=$(date +%s%N)
APPDATA=$work/appdata HOME=$work/home "${sped_up[@]}" "$exe" \
  > >(while IFS= read -r line; do echo "$(elapsed_ms) $line"; done >"$work/out") \
  2>"$work/err" &
program=$!

move_for() {  # $1 real seconds of mouse moves, every half second
  for ((i = 0; i < $1 * 2; i++)); do
    xdotool mousemove $((i % 100 + 10)) 20
    sleep 0.5
  done
}
move_for 4
away=$(elapsed_ms)
sleep 15  # 15 minutes on the program's clock: away after 5 of them
back=$(elapsed_ms)
move_for 5
ended=$(elapsed_ms)

reminders_between() {  # [from, to) in ms since the start
  reminder_times "$work/out" "$movement_title" |
    awk -v from="$1" -v to="$2" '$1 >= from && $1 < to' | wc -l
}
at_work=$(reminders_between 0 "$away")
quiet=$(reminders_between $((away + 8000)) "$back")
again=$(reminders_between "$back" "$ended")
((at_work >= 2)) || fail "only $at_work reminders while the mouse moved"
((quiet == 0)) || fail "$quiet reminders once the X idle time had passed five minutes"
((again >= 2)) || fail "only $again reminders after the mouse moved again"
if ((failures)); then
  echo "moves until ${away} ms, back at ${back} ms; the program wrote:"
  cat "$work/out" "$work/err"
  exit 1
fi
echo "idle run: $at_work reminders at work, none while away, $again after the return"

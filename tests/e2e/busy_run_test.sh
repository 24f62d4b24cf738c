#!/usr/bin/env bash
# Runs the built program with its clock sped up 60 times (libfaketime), so a minute passes in a
# second, under xfwm4 with xfce4-notifyd: a full-screen window in front and then xfce4-notifyd's
# do-not-disturb hold the reminders; once free they come one at a time; with "hold_when_busy"
# off they come through a full-screen window.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
needs xfwm4 xfce4-notifyd xfconf-query xmessage xdotool gdbus
sped_up=(env LD_PRELOAD="$faketime_lib" FAKETIME="+0 x60" FAKETIME_DONT_FAKE_MONOTONIC=1
  ASAN_OPTIONS=verify_asan_link_order=0)
start_x
xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
wm=$!
trap 'end "$wm"; cleanup' EXIT
start_notifyd || fail "xfce4-notifyd did not take org.freedesktop.Notifications"
settings=$work/appdata/Tessaloon/config.json

# One timeline for every run of the test.
run_started=$(date +%s%N)
run_program() {
  APPDATA=$work/appdata HOME=$work/home "${sped_up[@]}" "$exe" \
    > >(while IFS= read -r line; do echo "$(elapsed_ms) $line"; done >>"$work/out") \
    2>>"$work/err" &
  program=$!
}
full_screen_window() {
  xmessage -geometry 200x100+10+10 "film" &
  film=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --class xmessage | head -n 1)
  xdotool windowactivate --sync "$window"
  xdotool key --window "$window" alt+F11
  sleep 0.5
}
reminders_between() {  # [from, to) in ms since the start
  reminder_times "$work/out" "$movement_title" "$eye_title" |
    awk -v from="$1" -v to="$2" '$1 >= from && $1 < to' | wc -l
}
touch "$work/out"

sed -i 's/"eye": false/"eye": true/; s/"eye": 20/"eye": 1/' "$settings"
full_screen_window
run_program
sleep 5
held_until=$(elapsed_ms)
((held = $(reminders_between 0 "$held_until"))) || true
((held == 0)) || fail "$held reminders behind a full-screen window"
# Taken before the window goes: the first reminder may come while end still waits for it.
freed=$(elapsed_ms)
end "$film"
# A loaded machine may take seconds to show them: wait for the eye's, or long enough to know.
# Movement's own countdown, a minute from its showing, may come beside the eye's turn.
eye='/\[Дай отдых глазам\]/'
for _ in $(seq 100); do
  (($(awk -v from="$freed" "\$1 >= from && $eye" "$work/out" | wc -l) >= 1)) && break
  sleep 0.2
done
first=$(awk -v from="$freed" '$1 >= from && /\[/ {print; exit}' "$work/out")
second=$(awk -v from="$freed" "\$1 >= from && $eye {print; exit}" "$work/out")
gap=0
if [[ $first == *"[$movement_title] "* && $second == *"[$eye_title] "* ]]; then
  gap=$((${second%% *} - ${first%% *}))
  ((gap >= 700 && gap <= 1600)) || fail "the second came $gap ms after the first, not about 1000"
else
  fail "after the window closed, movement then eye: <$first> <$second>"
fi

xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s true
sleep 1.5
quiet_from=$(elapsed_ms)
sleep 4
quiet_to=$(elapsed_ms)
((quiet = $(reminders_between "$quiet_from" "$quiet_to"))) || true
((quiet == 0)) || fail "$quiet reminders under do-not-disturb"
xfconf-query -c xfce4-notifyd -p /do-not-disturb -s false
reminders_since() { (($(reminders_between "$1" "$(elapsed_ms)") >= $2)); }
wait_until 10 reminders_since "$quiet_to" 2 || true
after=$(reminders_between "$quiet_to" "$(elapsed_ms)")
((after >= 2)) || fail "only $after reminders in the 10 s after do-not-disturb was off"

end "$program"
sed -i 's/"paused": false/"paused": false, "hold_when_busy": false/' "$settings"
full_screen_window
off_from=$(elapsed_ms)
run_program
wait_until 10 reminders_since "$off_from" 4 || true
through=$(reminders_between "$off_from" "$(elapsed_ms)")
((through >= 4)) || fail "only $through reminders in 10 s with hold_when_busy off"
end "$film"

if ((failures)); then
  echo "the program wrote:"
  cat "$work/out" "$work/err"
  exit 1
fi
echo "busy run: none while held; after the window: $first / $second ($gap ms apart);" \
  "none under do-not-disturb, $after after; $through with the hold off"

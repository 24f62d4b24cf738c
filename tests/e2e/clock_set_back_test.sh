#!/usr/bin/env bash
# Runs the built program with its wall clock sped up 60 times by libfaketime, a minute a second,
# its steady clock untouched, and sets the wall clock back an hour: reminders due every minute go
# on within seconds rather than an hour later, and a pause of 30 minutes keeps the time it had
# left, ending on time rather than an hour late. The tray menu shows the catalog's items.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
source "${here%/tests*}/tests/support/tray_menu.sh"
needs gdbus
start_x
paused_until=$(shown_text Tooltip 'Пауза до %1')
paused_prefix=${paused_until%%\%1*}
pause_label=$(shown_text Tray 'Пауза на 30 минут')
menu_labels=()
for entry in "${TRAY_MENU[@]}"; do
  menu_labels+=("$(shown_text Tray "$entry")")
done
joined() {
  local IFS='|'
  echo "$*"
}

# Read at every reading of the clock: the program's wall clock is its start, plus 60 times the
# real time since, plus the file's offset as it is (not sped up). Timed waits aimed at the wall
# clock are sped up with it. Replaced whole, so that no reading finds the file half written.
clock_file=$work/clock
offset=0
shift_clock() {
  offset=$((offset + $1))
  printf "%+dm x60\n" "$offset" >"$clock_file.new"
  mv "$clock_file.new" "$clock_file"
}
shift_clock 0
start_program run env LD_PRELOAD="$faketime_lib" FAKETIME_TIMESTAMP_FILE="$clock_file" \
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0

# The end the tooltip gives the pause, in minutes of the day, in $pause_end; false without one.
read_pause_end() {
  tooltip_has "$paused_prefix" && [[ $shown =~ "$paused_prefix"([0-9]{2}):([0-9]{2}) ]] &&
    pause_end=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
}
# Whether the end shown lies between $1 and $2 minutes before $first_end.
moved_back() {
  read_pause_end && local moved=$(((first_end - pause_end + 24 * 60) % (24 * 60))) &&
    ((moved >= $1 && moved <= $2))
}
movement_times() { reminder_times "$work/run.out" "$movement_title"; }
reminders_at_least() { (($(movement_times | wc -l) >= $1)); }

# Due every minute: a second apart. Set back an hour, the countdown would wait an hour (60 s)
# unless it starts again from the new reading.
wait_until 20 reminders_at_least 2 || fail "not two reminders in the first 20 s"
before=$(movement_times | wc -l)
set_back=$(elapsed_ms)
shift_clock -60
if wait_until 15 reminders_at_least $((before + 3)); then
  echo "clock set back an hour: three more reminders within" \
    "$(($(movement_times | sed -n "$((before + 3))p") - set_back)) ms (about 3000)"
else
  fail "not three reminders in the 15 s after the clock was set back an hour"
fi

# The pause: set back an hour once the click is seen, and once the tooltip shows its end moved
# back an hour, 25 of its minutes pass at once. It then ends when its 30 minutes are over, 5 s
# after the click; an end left where it was would come an hour (60 s) later.
layout=$(gdbus call --session --dest "org.kde.StatusNotifierItem-$program-1" \
  --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]') ||
  fail "the tray menu could not be read"
# Each item as "(id, {property: <value>, ...}": the visible ones' labels, in order.
items=$(grep -oP "\(\d+, \{[^{}]*" <<<"$layout" | grep -F "'visible': <true>") || true
mapfile -t shown_labels < <(grep -oP "'label': <'\K[^']*" <<<"$items")
[[ $(joined "${shown_labels[@]}") == $(joined "${menu_labels[@]}") ]] ||
  fail "the tray menu shows [$(joined "${shown_labels[@]}")], not [$(joined "${menu_labels[@]}")]"
pause_id=$(grep -F "'label': <'$pause_label'>" <<<"$items" | grep -oP '^\(\K\d+') || true
[[ -n $pause_id ]] || fail "no menu item \"$pause_label\" in: $layout"
finish
gdbus call --session --dest "org.kde.StatusNotifierItem-$program-1" --object-path /MenuBar \
  --method com.canonical.dbusmenu.Event -- "$pause_id" clicked '<0>' 0 >/dev/null
paused=$(elapsed_ms)
wait_until 10 read_pause_end || fail "the pause does not show in the tooltip: $shown"
finish
first_end=$pause_end
shift_clock -60
# The steady clock measures what passed since the last step at real speed, so the end may move
# back up to a minute or two less than the hour.
wait_until 10 moved_back 58 60 ||
  fail "set back an hour, the pause until minute $first_end of the day shows: $shown"
finish
shift_clock 25
if wait_until 20 tooltip_lacks "$paused_prefix"; then
  ended=$(($(elapsed_ms) - paused))
  echo "pause of 30 minutes ended ${ended} ms after the click (on time: 5000)"
  ((ended >= 4500 && ended <= 9000)) || fail "the pause ended $ended ms after the click, not 5000"
else
  fail "the pause still held 20 s after 25 of its minutes were skipped: $shown"
fi
finish

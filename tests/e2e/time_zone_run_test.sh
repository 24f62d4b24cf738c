#!/usr/bin/env bash
# Runs the built program in a mount namespace of its own, TZ unset, with a file of the test's own
# bound over /etc/localtime and the clock sped up 60 times. Working hours hold now in UTC; the zone
# file rewritten to UTC+7 while it runs puts now outside them, so the reminders stop and the
# tooltip says until when; a zone file of UTC bound over it lets them through again. Needs root.
set -euo pipefail
# Exits with ctest's skip status, saying why.
skip() {
  echo "SKIP: $*"
  exit 77
}
if [[ -z ${TESSALOON_ZONE_NAMESPACE:-} ]]; then
  ((EUID == 0)) || skip "a private mount namespace over /etc/localtime needs root"
  unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace here"
  TESSALOON_ZONE_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi
source "$(dirname "$(realpath "$0")")/../support/program_session.sh"
needs gdbus mount xfce4-notifyd
unset TZ

zones=/usr/share/zoneinfo
mkdir "$work/zone"
cp "$zones/UTC" "$work/zone/localtime"
cp "$zones/UTC" "$work/zone/utc"
# glibc tells a file rewritten in place by its modification time, in whole seconds.
touch -d '-1 minute' "$work/zone/localtime"
# Binds file $1 over /etc/localtime; where that is a link, over the file it names. In this
# namespace only, and taken off again before the files go.
bound=0
bind_zone() {
  mount --bind "$1" /etc/localtime
  bound=$((bound + 1))
}
unbind_zones() {
  for ((; bound > 0; bound--)); do umount /etc/localtime; done
}
trap 'unbind_zones; cleanup' EXIT
bind_zone "$work/zone/localtime"
start_x
# Reminders come as notifications, each on its own: a reminder window would hold the next.
start_notifyd || fail "xfce4-notifyd did not take org.freedesktop.Notifications"

# Three hours either side of now in UTC: thirty seconds of the run's sped-up clock stay inside.
from=$(date -u -d '-3 hours' +%H:%M)
cat >"$work/appdata/Tessaloon/config.json" <<JSON
{"intervals_min": {"movement": 1, "eye": 20, "posture": 60, "water": 45},
 "enabled": {"movement": true, "eye": false, "posture": false, "water": false},
 "autostart": false, "paused": false, "language": "$run_language",
 "work_hours": {"enabled": true, "days": [1, 2, 3, 4, 5, 6, 7], "from": "$from",
                "to": "$(date -u -d '+3 hours' +%H:%M)"}}
JSON
outside_until=$(shown_text Tooltip 'Вне рабочего времени до %1' "$from")
outside=$(shown_text Tooltip 'Вне рабочего времени')
# The times of the reminders from $1 ms on, and whether there is one.
reminders_since() {
  reminder_times "$work/zone.out" "$movement_title" | awk -v from="$1" '$1 >= from'
}
has_reminder_since() { [[ -n $(reminders_since "$1") ]]; }

start_program zone env LD_PRELOAD="$faketime_lib" FAKETIME="+0 x60" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0
wait_until 20 has_reminder_since 0 || fail "no reminder within the hours in UTC"

# Rewritten in place.
cp "$zones/Etc/GMT-7" "$work/zone/localtime"
if wait_until 10 tooltip_has "$outside_until"; then
  # A reminder already on its way when the zone changed may still come: none after a second.
  sleep 1
  quiet_from=$(elapsed_ms)
  sleep 5
  quiet=$(reminders_since "$quiet_from" | wc -l)
  echo "zone UTC+7: the tooltip says \"$outside_until\"; $quiet reminders in the 5 minutes after"
  ((quiet == 0)) || fail "$quiet reminders outside the hours in UTC+7"
else
  fail "the zone file rewritten to UTC+7 was not followed: $shown"
fi

# Replaced: another file bound over it.
bind_zone "$work/zone/utc"
back=$(elapsed_ms)
if wait_until 10 has_reminder_since "$back"; then
  tooltip_lacks "$outside" || fail "still outside the hours once back in UTC: $shown"
  first=$(reminders_since "$back" | head -n 1)
  echo "zone UTC again: a reminder $((first - back)) ms after the zone file was replaced"
else
  fail "no reminder in the 10 s after the zone file was replaced by UTC again"
fi
stop_program
finish

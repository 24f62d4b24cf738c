#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine: started inside a virtual desktop with a
# taskbar, in a fresh prefix; its tray icon clicked, its menu chosen, the settings window driven
# by keyboard. Checks the settings file, the Run value and the exit; leaves screenshots in
# build/e2e-windows/ (or $TESSALOON_SHOTS).
#   tests/e2e/windows_program.sh [tessaloon.exe]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/support/needs.sh
needs Xvfb setpriv wine wineboot winepath xdotool xwininfo import convert python3 || exit 1
if [[ "${1:-}" != "--inside-xvfb" ]]; then
  exe="$(realpath "${1:-build/windows/tessaloon.exe}")"
  exec tools/x-display.sh -screen 0 1024x768x24 -- "$0" --inside-xvfb "$exe"
fi
exe=$2
shots="${TESSALOON_SHOTS:-build/e2e-windows}"
source tests/e2e/wine_desktop.sh

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
appdata="$(windows_folder APPDATA)"
config="$appdata/Tessaloon/config.json"
choose_run_language "$appdata/Tessaloon"
settings_title=$(window_title Settings Настройки)
library_title=$(window_title Library "Библиотека упражнений")

start_in_desktop "$exe"
pid="$(program_pid tessaloon.exe)" || fail "tessaloon.exe did not start"
icon="$(wait_for_tray_icon)" || fail "no tray icon in the taskbar"
shot 1-tray

# A copy Windows starts for a toast's answer while one runs waits for the answer and, given none,
# ends without asking anything of the running copy.
quietly wine "$exe" -ToastActivated -Embedding ||
  fail "a copy started for a toast's answer did not end with status 0"
sleep_until_settled
no_window "$settings_title" || fail "a copy started for a toast's answer opened the settings"
# A plain second copy hands its request to the first and ends: the first shows its settings.
quietly wine "$exe" || fail "a second copy did not end with status 0"
wait_for_window "$settings_title" >/dev/null || fail "a second copy did not bring the settings"

choose_from_tray_menu "$icon" "Открыть настройки"
wait_for_window "$settings_title" >/dev/null || fail "no settings window"
# A second request raises the open window instead of making another.
choose_from_tray_menu "$icon" "Открыть настройки"
sleep_until_settled
has_window "$settings_title" && (($(wc -l <<<"$windows") == 1)) ||
  fail "not one settings window: $windows"
shot 2-settings
poll has_taskbar_buttons 1 || fail "the settings window has no taskbar button ($(taskbar_buttons))"

# Focus starts on the first category's switch: eight steps reach "Запускать вместе с Windows";
# past "Как напоминать" and the two switches of "Когда напоминать" (the days and times greyed),
# the fourth step on is "Сохранить".
to_autostart=(Tab Tab Tab Tab Tab Tab Tab Tab)
autostart_to_save=(Tab Tab Tab Tab)
xdotool key "${to_autostart[@]}" space "${autostart_to_save[@]}" space
wait_for_file_text "$config" '"autostart": true' || fail "saving did not write autostart on"
shot 3-saved
has_crlf_line_ends "$config" || fail "config.json has line ends other than CR LF"
expected="\"$(winepath -w "$exe")\""
value="$(registry_value "$run_key" Tessaloon)"
[[ "$value" == "$expected" ]] || fail "the Run value is [$value], not [$expected]"

close_confirmation() {
  wait_for_window Tessaloon >/dev/null || fail "no confirmation after saving"
  xdotool key Return
  poll no_window Tessaloon || fail "the confirmation did not close"
}
close_confirmation

# The switch shows the system, not the file: with the Run value gone, the window opened anew shows
# it off, and Save keeps it off. Back in the window, "Сохранить" has the focus; two steps on is
# "Закрыть".
quietly wine reg delete "$run_key" /v Tessaloon /f || fail "the Run value could not be removed"
xdotool key Tab Tab space
poll no_window "$settings_title" || fail "Закрыть did not close the settings window"
choose_from_tray_menu "$icon" "Открыть настройки"
wait_for_window "$settings_title" >/dev/null || fail "no settings window"
shot 3-switch-after-the-run-value-went
xdotool key "${to_autostart[@]}" "${autostart_to_save[@]}" space
wait_for_file_text "$config" '"autostart": false' || fail "the switch showed the file, not the missing Run value"
! registry_has "$run_key" /v Tessaloon || fail "the Run value came back though the switch was off"
close_confirmation

# Switched on again from the keyboard.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space "${autostart_to_save[@]}" space
wait_for_file_text "$config" '"autostart": true' || fail "saving did not write autostart on"
[[ "$(registry_value "$run_key" Tessaloon)" == "$expected" ]] || fail "the Run value is not back"
close_confirmation

choose_from_tray_menu "$icon" "Библиотека упражнений"
wait_for_window "$library_title" >/dev/null || fail "no library window"
shot 4-library
poll has_taskbar_buttons 2 || fail "not one taskbar button per window ($(taskbar_buttons))"

choose_from_tray_menu "$icon" "Выход"
wait_for_exit "$pid" || fail "Выход did not end the program"
has_taskbar_buttons 0 || fail "a window stayed after Выход"

# A call: a desktop app's webcam record with a start and no stop holds the eye reminder that falls
# due a minute after the start, and the tooltip says why; the stop set, the reminder comes.
tooltip_exe="$(dirname "$exe")/tests/e2e/shell_tooltip.exe"
webcam='HKCU\Software\Microsoft\Windows\CurrentVersion\CapabilityAccessManager\ConsentStore\webcam\NonPackaged\C:#Program Files#Caller#caller.exe'
filetime_now() { printf '0x%x' $((($(date +%s) + 11644473600) * 10000000)); }
set_webcam() { wine reg add "$webcam" /v "$1" /t REG_QWORD /d "$2" /f >/dev/null 2>&1; }
set_webcam LastUsedTimeStart "$(filetime_now)" || fail "could not write the webcam record"
set_webcam LastUsedTimeStop 0
/usr/bin/python3 - "$config" <<'EOF'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    cfg = json.load(f)
cfg["enabled"] = {key: key == "eye" for key in cfg["enabled"]}
cfg["intervals_min"]["eye"] = 1
with open(sys.argv[1], "w", encoding="utf-8", newline="\r\n") as f:
    json.dump(cfg, f, ensure_ascii=False, indent=2)
EOF
start_in_desktop "$exe"
pid="$(program_pid tessaloon.exe)" || fail "tessaloon.exe did not start again"
icon="$(wait_for_tray_icon)" || fail "no tray icon in the taskbar"
sleep 70
# Each reminder is also a line of the program's output.
eye_title=$(shown_text Reminder 'Дай отдых глазам')
reminder_shown() { file_has_text "$WINEPREFIX/desktop.log" "[$eye_title]"; }
! reminder_shown || fail "a reminder came during the call"
poll tooltip_says "$icon" "$(shown_text Tooltip 'Напоминания ждут: идёт звонок')" || fail "the tooltip says [$tip]"
shot 5-call-holds
set_webcam LastUsedTimeStop "$(filetime_now)"
xdotool mousemove 500 300
poll reminder_shown || fail "no reminder once the call ended"
shot 6-call-ended
choose_from_tray_menu "$icon" "Выход"
wait_for_exit "$pid" || fail "Выход did not end the program after the call"
echo "The Windows program passed its run under Wine; screenshots in $shots"

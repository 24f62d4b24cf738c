#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine: started inside a virtual desktop with a
# taskbar, in a fresh prefix; its tray icon clicked, its menu chosen, the settings window driven
# by keyboard; its reminder window over Notepad, at 100 % and at 200 % on a dark system. Checks the
# settings file, the Run value, the exit and the history; leaves screenshots in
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

# The reminder window, chosen in the settings: the eye reminder a minute after the start comes at
# the bottom right and leaves the keyboard with Notepad, which gets every key typed meanwhile, its
# save too; "Сделано" is kept in the history as done beside "window". Then the same at 200 % on a
# dark system, where the window keeps its own colours.
/usr/bin/python3 - "$config" <<'EOF'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    cfg = json.load(f)
cfg["remind_with"] = "window"
with open(sys.argv[1], "w", encoding="utf-8", newline="\r\n") as f:
    json.dump(cfg, f, ensure_ascii=False, indent=2)
EOF
reminder_title=$(window_title ReminderWindow Напоминание)
typed_file="$WINEPREFIX/drive_c/typed.txt"
history_says() {
  quietly wine "$exe" --export-history && [[ $tool_output == *",eye,"*",window,$1"* ]]
}
# A person at Notepad types, and goes on typing while the reminder comes.
start_typing() {
  start_in_desktop notepad
  wait_for_window "Untitled - Notepad" >/dev/null || fail "no Notepad"
  local x y w h
  read -r x y w h < <(geometry "$(head -1 <<<"$windows")")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1 type "before"
  xdotool key Return
}
# The reminder window once it has come, in $reminder, placed at the bottom right ($x $y $w $h).
reminder_at_the_corner() {
  sleep 50
  reminder="$(wait_for_window "$reminder_title")" || fail "no reminder window with Окном chosen"
  read -r x y w h < <(geometry "$reminder")
  ((1024 - 40 <= x + w && x + w <= 1024 && 768 - 60 <= y + h && y + h <= 768)) ||
    fail "the reminder window is at $x,$y ${w}x$h, not at the bottom right"
}
# "Сделано" lies at the window's bottom left, $1 times as far in as at 100 %.
click_done() {
  xdotool mousemove $((x + 40 * $1)) $((y + h - 23 * $1)) click 1
  poll no_window "$reminder_title" || fail "Сделано did not close the reminder window"
  poll history_says done || fail "the history does not keep the window's done: $tool_output"
}

start_in_desktop "$exe"
pid="$(program_pid tessaloon.exe)" || fail "tessaloon.exe did not start with Окном chosen"
start_typing
reminder_at_the_corner
xdotool type "while it shows"
xdotool key Return ctrl+s
wait_for_window "Save As" >/dev/null || fail "ctrl+s reached no Notepad: the reminder took the keys"
xdotool type 'C:\typed.txt'
xdotool key Return
poll file_has_text "$typed_file" "while it shows" || fail "Notepad did not save what was typed"
[[ "$(tr -d '\r' <"$typed_file")" == $'before\nwhile it shows' ]] ||
  fail "Notepad kept [$(cat "$typed_file")], not every key typed while the reminder came"
shot 7-reminder-window-100
click_done 1
wineserver -k
wineserver -w

quietly wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f ||
  fail "could not set 200 %"
quietly wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
  /v AppsUseLightTheme /t REG_DWORD /d 0 /f || fail "could not choose the dark theme"
for colour in "Window 32 32 32" "WindowText 240 240 240" "ButtonFace 45 45 45" \
  "ButtonText 240 240 240" "Background 20 20 20" "Menu 45 45 45" "MenuText 240 240 240"; do
  read -r name rgb <<<"$colour"
  quietly wine reg add 'HKCU\Control Panel\Colors' /v "$name" /t REG_SZ /d "$rgb" /f ||
    fail "could not set the dark $name"
done
# Wine reads them as its session starts.
wineserver -k
wineserver -w
start_in_desktop "$exe"
pid="$(program_pid tessaloon.exe)" || fail "tessaloon.exe did not start at 200 %"
reminder_at_the_corner
shot 8-reminder-window-200-dark
click_done 2
echo "The Windows program passed its run under Wine; screenshots in $shots"

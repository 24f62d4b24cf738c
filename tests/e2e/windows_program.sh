#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine: started inside a virtual desktop with a
# taskbar, in a fresh prefix; its tray icon clicked, its menu chosen, the settings window driven
# by keyboard. Checks the settings file, the Run value and the exit; leaves screenshots in
# build/e2e-windows/ (or $TESSALOON_SHOTS).
#   tests/e2e/windows_program.sh [tessaloon.exe]
set -euo pipefail
cd "$(dirname "$0")/../.."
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

start_in_desktop "$exe"
pid="$(program_pid tessaloon.exe)" || fail "tessaloon.exe did not start"
icon="$(wait_for_tray_icon)" || fail "no tray icon in the taskbar"
shot 1-tray

choose_from_tray_menu "$icon" "Открыть настройки"
wait_for_window 'Tessaloon — Настройки' >/dev/null || fail "no settings window"
# A second request raises the open window instead of making another.
choose_from_tray_menu "$icon" "Открыть настройки"
sleep_until_settled
(($(count_windows 'Tessaloon — Настройки') == 1)) || fail "more than one settings window"
shot 2-settings

# Focus starts on the first category's switch: eight steps reach "Запускать вместе с Windows",
# one more "Сохранить".
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab space Tab space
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

# Back in the window, "Сохранить" has the focus again.
xdotool key shift+Tab space Tab space
wait_for_file_text "$config" '"autostart": false' || fail "saving did not write autostart off"
! registry_has "$run_key" /v Tessaloon || fail "the Run value is still there after saving with autostart off"
close_confirmation

choose_from_tray_menu "$icon" "Библиотека упражнений"
wait_for_window 'Tessaloon — Библиотека упражнений' >/dev/null || fail "no library window"
shot 4-library

choose_from_tray_menu "$icon" "Выход"
wait_for_exit "$pid" || fail "Выход did not end the program"
echo "The Windows program passed its run under Wine; screenshots in $shots"

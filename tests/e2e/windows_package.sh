#!/usr/bin/env bash
# The Windows release under Wine, in a fresh prefix: the zip's program starts from its unpacked
# folder and registers itself as its toasts' activator; the silent installer puts the files, the
# shortcut, the registry entries and the folder on a long user Path in place, and over a running
# copy closes it first and starts the installed program again; "tessaloon" typed in cmd commands
# the running copy through tessaloon.com, its output and status relayed; the silent uninstaller
# returns once the folder is gone, or with a status that says something stayed, and leaves only
# the user's settings; the installer's pages and the uninstaller's question, driven by keyboard,
# remove the settings when ticked. Needs the Windows build's tests/e2e/shell_tooltip.exe.
# Screenshots in build/e2e-windows-package/ (or $TESSALOON_SHOTS).
#   tests/e2e/windows_package.sh [dist/tessaloon-<version>-windows-x64.zip dist/tessaloon-<version>-setup.exe]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/support/needs.sh
needs Xvfb setpriv wine wineboot winepath xdotool xwininfo import convert unzip python3 script || exit 1
if [[ "${1:-}" != "--inside-xvfb" ]]; then
  zip_file="$(realpath "${1:-$(ls dist/tessaloon-*-windows-x64.zip | tail -1)}")"
  setup="$(realpath "${2:-$(ls dist/tessaloon-*-setup.exe | tail -1)}")"
  exec tools/x-display.sh -screen 0 1024x768x24 -- "$0" --inside-xvfb "$zip_file" "$setup"
fi
zip_file=$2
setup=$3
shots="${TESSALOON_SHOTS:-build/e2e-windows-package}"
source tests/e2e/wine_desktop.sh

appdata="$(windows_folder APPDATA)"
install_dir="$(windows_folder LOCALAPPDATA)/Programs/Tessaloon"
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Tessaloon.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaloon'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
aumid_key='HKCU\Software\Classes\AppUserModelId\Tessaloon'
toast_activator_clsid="$(sed -n 's/.*TOAST_ACTIVATOR_CLSID\[\] = L"\(.*\)";$/\1/p' src/identity.h)"
[[ -n "$toast_activator_clsid" ]] || fail "no TOAST_ACTIVATOR_CLSID in src/identity.h"
activator_key="HKCU\\Software\\Classes\\CLSID\\$toast_activator_clsid"
startup_approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
environment_key='HKCU\Environment'
tooltip_exe=build/windows/tests/e2e/shell_tooltip.exe
[[ -f $tooltip_exe ]] || fail "no $tooltip_exe: build the windows preset first"
choose_run_language "$appdata/Tessaloon"

# Starts the program in the desktop and waits for its tray icon: its pid, then "x y" of the icon.
start_program() {
  start_in_desktop "$1"
  pid="$(program_pid tessaloon.exe)" || fail "$1 did not start"
  icon="$(wait_for_tray_icon)" || fail "$1 showed no tray icon"
}

# Windows starts $1 to hand it a toast's answer when no copy is running.
activator_starts() {
  [[ "$(registry_value "$activator_key\\LocalServer32")" == "\"$(winepath -w "$1")\" -ToastActivated" ]]
}

# Runs the installer silently; wine returns once it has ended.
install_silently() {
  quietly wine "$setup" /S || fail "$(basename "$setup") /S failed"
}

# "tessaloon" as typed in cmd in the folder $console_dir, where cmd finds tessaloon.com or else
# looks along the Path: its output in $tool_output, its errors in $tool_errors, its status
# returned (cmd /c ends with it).
typed_in_cmd() {
  local status=0
  pushd "$console_dir" >/dev/null
  capture wine cmd /c tessaloon "$@" || status=$?
  popd >/dev/null
  return "$status"
}

# What a console shows for "tessaloon" typed in cmd there, through a terminal, with a Russian
# Windows' code page (866): text written as UTF-8 bytes would come out mangled, as UTF-16 whole.
console_shows() {
  (cd "$console_dir" &&
    script -qec "stty cols 250; wine cmd /c 'chcp 866 >nul & tessaloon $*'" /dev/null </dev/null) |
    tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
}

# A value of the --status --json line in $tool_output, as Python writes it: $1 a Python expression
# of the parsed object s.
status_value() {
  /usr/bin/python3 -c 'import json, sys; s = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' \
    "$tool_output" "$1"
}

# A user Path far past the 1,024 characters an NSIS string holds, with a variable in it.
long_path="%USERPROFILE%\\AppData\\Local\\Microsoft\\WindowsApps"
while ((${#long_path} < 3000)); do
  long_path+=";C:\\Tools\\${#long_path}"
done

# The tray picture is the shipped icon, not the green square shown when assets\icon.ico is missing.
icon_is_the_shipped_one() {
  local at=($1) colours
  import -window root "$WINEPREFIX/screen.png"
  colours="$(convert "$WINEPREFIX/screen.png" -crop 12x12+$((at[0] - 6))+$((at[1] - 6)) +repage \
    -unique-colors txt: | tail -n +2 | wc -l)"
  ((colours > 2))
}

unpacked="$WINEPREFIX/drive_c/unpacked"
mkdir -p "$unpacked"
unzip -q "$zip_file" -d "$unpacked"
start_program "$unpacked/Tessaloon/tessaloon.exe"
icon_is_the_shipped_one "$icon" || fail "the zip's program shows the fallback picture"
shot 1-zip-program
activator_starts "$unpacked/Tessaloon/tessaloon.exe" || fail "the zip's program did not register its activator"
[[ "$(registry_value "$aumid_key" CustomActivator)" == "$toast_activator_clsid" ]] ||
  fail "the toast identity does not name the activator"
choose_from_tray_menu "$icon" "Выход"
wait_for_exit "$pid" || fail "Выход did not end the zip's program"

quietly wine reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$long_path" /f ||
  fail "the user's Path could not be written"
install_silently
! find_pid tessaloon.exe >/dev/null || fail "installing with no copy running started the program"
for file in tessaloon.exe tessaloon.com uninstall.exe assets/icon.ico translations/qtbase_ru.qm \
  licenses/README.txt licenses/LGPL-3.txt; do
  [[ -f "$install_dir/$file" ]] || fail "the installer did not put $file in $install_dir"
done
[[ -f "$shortcut" ]] || fail "no Start-menu shortcut"
exe_windows="$(winepath -w "$install_dir/tessaloon.exe")"
# The link keeps its target as text, in the system's code page and in UTF-16.
link_text="$(strings -a "$shortcut"; strings -a -el "$shortcut")"
grep -qixF "$exe_windows" <<<"$link_text" || fail "the shortcut does not point at $exe_windows"
[[ "$(registry_value "$uninstall_key" DisplayName)" == Tessaloon ]] || fail "no DisplayName in $uninstall_key"
[[ "$(registry_value "$uninstall_key" InstallDate)" == "$(date +%Y%m%d)" ]] ||
  fail "InstallDate is [$(registry_value "$uninstall_key" InstallDate)]"
install_dir_windows="$(winepath -w "$install_dir")"
registry_has "$environment_key" /v Path
[[ $tool_output == *REG_EXPAND_SZ* ]] || fail "the user's Path is no longer REG_EXPAND_SZ: $tool_output"
[[ "$(registry_value "$environment_key" Path)" == "$long_path;$install_dir_windows" ]] ||
  fail "the installer did not add its folder to the end of the whole Path"
[[ "$(registry_value "$uninstall_key" UninstallString)" == "\"$(winepath -w "$install_dir")\\uninstall.exe\"" ]] ||
  fail "UninstallString does not name the uninstaller"
# Wine keeps no property of a shortcut (its IPropertyStore::SetValue is a stub), so the link's
# ToastActivatorCLSID cannot be seen here; the class it names starts the installed program.
activator_starts "$install_dir/tessaloon.exe" || fail "the installer did not register the activator"

start_program "$install_dir/tessaloon.exe"
icon_is_the_shipped_one "$icon" || fail "the installed program shows the fallback picture"
shot 2-installed-program
# A saved setting ("На паузе" writes the file), a Run value and the toast identity, as a user's
# runs leave them on Windows (Wine shows no toasts, so the identity is written here).
choose_from_tray_menu "$icon" "На паузе"
wait_for_file_text "$appdata/Tessaloon/config.json" '"paused": true' || fail "pausing saved nothing"
quietly wine reg add "$run_key" /v Tessaloon /t REG_SZ /d "\"$exe_windows\"" /f ||
  fail "the Run value could not be written"
quietly wine reg add "$aumid_key" /v DisplayName /t REG_SZ /d Tessaloon /f ||
  fail "the toast identity could not be written"

# Installing over a running copy closes it first and then starts the installed program again.
install_silently
process_gone "$pid" || fail "the installer left the running copy running"
[[ -f "$install_dir/tessaloon.exe" ]] || fail "installing again lost the program"
pid="$(program_pid tessaloon.exe)" || fail "the update did not start the program again"
tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qixF "$exe_windows" ||
  fail "the update started $(tr '\0' ' ' <"/proc/$pid/cmdline"), not $exe_windows"
icon="$(wait_for_tray_icon)" || fail "the program started again by the update showed no tray icon"
shot 3-started-again-after-update

# The console command, as typed in cmd: tessaloon.com commands the running copy, with its output
# and status. The update started the program "На паузе", as saved. Wine cuts a user Path longer
# than 1,024 characters in the environment it makes, so cmd runs in the program's folder here; the
# lookup along the Path comes after the next install.
console_dir=$install_dir
typed_in_cmd --resume || fail "tessaloon --resume $(tool_words $?)"
typed_in_cmd --status --json || fail "tessaloon --status --json $(tool_words $?)"
[[ $(status_value "s['paused']") == False ]] || fail "--resume left it paused: $tool_output"
typed_in_cmd --pause 1h || fail "tessaloon --pause 1h $(tool_words $?)"
typed_in_cmd --status --json || fail "tessaloon --status --json $(tool_words $?)"
until="$(status_value "s['paused_until'][11:16]")" || fail "no paused_until in $tool_output"
poll tooltip_says "$icon" "$(shown_text Tooltip 'Пауза до %1' "$until")" ||
  fail "the tooltip says [$tip], not until $until"
shot 4-paused-from-the-console
typed_in_cmd --resume || fail "tessaloon --resume $(tool_words $?)"
typed_in_cmd --status --json || fail "tessaloon --status --json $(tool_words $?)"
[[ $(status_value "all(isinstance(c['next_in_s'], int) for c in s['categories'].values() if c['enabled'])") == True ]] ||
  fail "--resume did not bring the countdowns back: $tool_output"
status=0
typed_in_cmd --bogus || status=$?
((status == 2)) || fail "tessaloon --bogus gave status $status"
[[ -z $tool_output && -n $tool_errors ]] || fail "tessaloon --bogus $(tool_words $status)"
typed_in_cmd --help || fail "tessaloon --help $(tool_words $?)"
help_text=$tool_output
capture wine "$install_dir/tessaloon.exe" --help
[[ $help_text == "$tool_output" && $help_text == *--add-to-path* ]] ||
  fail "tessaloon --help relayed [$help_text], the program wrote [$tool_output]"
[[ "$(console_shows --help)" == "$help_text" ]] ||
  fail "the console shows [$(console_shows --help)] for tessaloon --help"

# The program writes the Run value and Task Manager its choice, as on a user's Windows.
quietly wine reg add "$startup_approved_key" /v Tessaloon /t REG_BINARY /d 030000000000000000000000 /f ||
  fail "the start-up manager's value could not be written"

# The silent uninstaller returns once all is gone, settings kept.
quietly wine "$install_dir/uninstall.exe" /S || fail "uninstall.exe /S failed"
[[ ! -e "$install_dir" ]] || fail "uninstall.exe /S returned and left $(find "$install_dir" | head -5)"
process_gone "$pid" || fail "the uninstaller left the program running"
[[ ! -e "$shortcut" ]] || fail "the uninstaller left the shortcut"
! registry_has "$run_key" /v Tessaloon || fail "the uninstaller left the Run value"
! registry_has "$startup_approved_key" /v Tessaloon || fail "the uninstaller left the start-up manager's value"
[[ "$(registry_value "$environment_key" Path)" == "$long_path" ]] ||
  fail "the uninstaller did not give back the user's Path as it was"
! registry_has "$aumid_key" || fail "the uninstaller left the toast identity"
! registry_has "$activator_key" || fail "the uninstaller left the toast activator's class"
! registry_has "$uninstall_key" || fail "the uninstaller left its own entry"
file_has_text "$appdata/Tessaloon/config.json" '"paused": false' || fail "the uninstaller took the settings"

# With no option the console command starts the program and returns at once, the program
# running on.
install_silently
typed_in_cmd || fail "tessaloon with no option $(tool_words $?)"
pid="$(program_pid tessaloon.exe)" || fail "tessaloon with no option did not start the program"
wait_for_tray_icon >/dev/null || fail "the program the console command started showed no tray icon"

# A file of the user's in the folder stays, and the status says the folder could not go.
echo notes >"$install_dir/notes.txt"
status=0
capture wine "$install_dir/uninstall.exe" /S || status=$?
((status != 0)) || fail "uninstall.exe /S gave status 0 with the folder left"
[[ "$(ls "$install_dir")" == notes.txt ]] || fail "the uninstaller left $(ls "$install_dir") beside the user's file"
process_gone "$pid" || fail "the uninstaller left the program running"
rm -r "$install_dir"

# The installer's pages by keyboard (Enter is each page's "Далее"); the finish page starts the
# program. Then "tessaloon" typed anywhere is found along a Path Wine keeps whole.
quietly wine reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d 'C:\bin' /f ||
  fail "the user's Path could not be written"
start_in_desktop "$setup"
wait_for_window "Установка Tessaloon" >/dev/null || fail "no installer window"
for page in welcome directory; do
  shot "5-installer-$page"
  xdotool key Return
  sleep_until_settled
done
# The files page goes on to the finish page by itself once the last step is done.
poll test -e "$install_dir/uninstall.exe" || fail "the installer's pages installed nothing"
sleep_until_settled
shot 5-installer-finish
xdotool key Return
pid="$(program_pid tessaloon.exe)" || fail "the finish page did not start the program"
icon="$(wait_for_tray_icon)" || fail "the program started by the finish page showed no tray icon"
console_dir=$PWD
typed_in_cmd --version || fail "tessaloon --version along the Path $(tool_words $?)"
[[ $tool_output == "Tessaloon "* ]] || fail "tessaloon --version wrote [$tool_output]"

# The uninstaller asks whether to take the settings too, unticked, with the focus on "Удалить";
# one step back is the question, ticked with space, and then they go. Once the files have gone,
# "Закрыть" ends it and uninstall.exe removes itself and the folder.
start_in_desktop "$install_dir/uninstall.exe"
wait_for_window "Удаление Tessaloon" >/dev/null || fail "no uninstaller window"
sleep_until_settled
shot 6-uninstaller-question
xdotool key shift+Tab space
sleep_until_settled
shot 6-uninstaller-question-ticked
xdotool key Tab Return
# The settings go last.
poll test ! -e "$appdata/Tessaloon" || fail "the ticked question left the settings"
sleep_until_settled
shot 6-uninstaller-done
xdotool key Return
poll test ! -e "$install_dir" || fail "the uninstaller left $(find "$install_dir" | head -5)"
echo "The Windows zip and installer passed under Wine; screenshots in $shots"

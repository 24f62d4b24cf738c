#!/usr/bin/env bash
# The Windows release under Wine, in a fresh prefix: the zip's program starts from its unpacked
# folder and registers itself as its toasts' activator; the silent installer puts the files, the
# shortcut and the registry entries in place, and over a running copy closes it first and starts
# the installed program again; the silent uninstaller closes it and leaves only the user's
# settings. Screenshots in build/e2e-windows-package/ (or $TESSALOON_SHOTS).
#   tests/e2e/windows_package.sh [dist/tessaloon-<version>-windows-x64.zip dist/tessaloon-<version>-setup.exe]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/support/needs.sh
needs Xvfb setpriv wine wineboot winepath xdotool xwininfo import convert unzip python3 || exit 1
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

# Runs an installer or uninstaller silently and waits until it and the copy it may start of
# itself ($2) have ended.
run_silently_to_end() {
  quietly wine "$1" /S || fail "$(basename "$1") /S failed"
  if [[ -n "${2:-}" ]] && find_pid "$2" >/dev/null; then
    wait_for_exit "$(find_pid "$2")" || fail "$2 did not end"
  fi
}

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

run_silently_to_end "$setup"
! find_pid tessaloon.exe >/dev/null || fail "installing with no copy running started the program"
for file in tessaloon.exe uninstall.exe assets/icon.ico translations/qtbase_ru.qm \
  licenses/README.txt licenses/LGPL-3.txt; do
  [[ -f "$install_dir/$file" ]] || fail "the installer did not put $file in $install_dir"
done
[[ -f "$shortcut" ]] || fail "no Start-menu shortcut"
exe_windows="$(winepath -w "$install_dir/tessaloon.exe")"
# The link keeps its target as text, in the system's code page and in UTF-16.
link_text="$(strings -a "$shortcut"; strings -a -el "$shortcut")"
grep -qixF "$exe_windows" <<<"$link_text" || fail "the shortcut does not point at $exe_windows"
[[ "$(registry_value "$uninstall_key" DisplayName)" == Tessaloon ]] || fail "no DisplayName in $uninstall_key"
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
run_silently_to_end "$setup"
process_gone "$pid" || fail "the installer left the running copy running"
[[ -f "$install_dir/tessaloon.exe" ]] || fail "installing again lost the program"
pid="$(program_pid tessaloon.exe)" || fail "the update did not start the program again"
tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qixF "$exe_windows" ||
  fail "the update started $(tr '\0' ' ' <"/proc/$pid/cmdline"), not $exe_windows"
icon="$(wait_for_tray_icon)" || fail "the program started again by the update showed no tray icon"
shot 3-started-again-after-update

# The silent uninstaller relaunches itself from %TEMP% as Un.exe: wait for that copy too.
run_silently_to_end "$install_dir/uninstall.exe" Un.exe
process_gone "$pid" || fail "the uninstaller left the program running"
[[ ! -e "$install_dir" ]] || fail "the uninstaller left $(find "$install_dir" | head -5)"
[[ ! -e "$shortcut" ]] || fail "the uninstaller left the shortcut"
! registry_has "$run_key" /v Tessaloon || fail "the uninstaller left the Run value"
! registry_has "$aumid_key" || fail "the uninstaller left the toast identity"
! registry_has "$activator_key" || fail "the uninstaller left the toast activator's class"
! registry_has "$uninstall_key" || fail "the uninstaller left its own entry"
file_has_text "$appdata/Tessaloon/config.json" '"paused": true' || fail "the uninstaller took the settings"
echo "The Windows zip and installer passed under Wine; screenshots in $shots"

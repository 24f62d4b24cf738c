#!/usr/bin/env bash
# Checks the .deb as a desktop would see it, without installing it: unpacked into a temporary
# root, its desktop file and AppStream metadata validated, lintian run, and the unpacked program
# started under Xvfb through its desktop entry, as a menu starts it; its tray icon must carry the
# picture from its installed data folder.
#   tools/check-deb.sh [dist/tessaloon_<version>_amd64.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls dist/tessaloon_*_amd64.deb | sort -V | tail -n 1)}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
id=org.tessaloon.Tessaloon

dpkg-deb -x "$deb" "$root/unpacked"
desktop-file-validate "$root/unpacked/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/unpacked/usr/share/metainfo/$id.metainfo.xml"
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

mkdir -p "$root/home"
HOME=$root/home APPDATA=$root/home XDG_DATA_DIRS=$root/unpacked/usr/share \
  PATH=$root/unpacked/usr/bin:$PATH dbus-run-session -- tools/x-display.sh -- tools/tray_icon_probe.py \
  "$root/unpacked/usr/share/tessaloon/assets/icon.ico" --desktop-id $id
# The English texts are built into the program: its usage follows "language": "en".
mkdir -p "$root/home/Tessaloon"
echo '{"language": "en"}' >"$root/home/Tessaloon/config.json"
HOME=$root/home APPDATA=$root/home "$root/unpacked/usr/bin/tessaloon" --help |
  grep -qx 'Usage: tessaloon \[OPTION\]' || { echo "$deb: no English texts in the program" >&2; exit 1; }
echo "$deb: checks passed"

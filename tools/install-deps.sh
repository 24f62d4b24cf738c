#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (through sudo unless root).
# --windows adds what the Windows program needs: the mingw-w64 cross compiler, Wine and what its
# end-to-end runs use, NSIS and zip, and tclsh, which makes the SQLite amalgamation (dpkg-dev, in
# the base list, builds Qt and SQLite from Debian's source).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-translations-l10n qt6-qpa-plugins nlohmann-json3-dev
  libsdbus-c++-dev libsystemd-dev libxcb1-dev libxss-dev libgtest-dev googletest
  dbus-daemon dbus-bin dbus-x11 xvfb xauth xdotool x11-utils imagemagick faketime
  fonts-dejavu-core fonts-noto-color-emoji
  clang-14 libclang-rt-14-dev python3-dbus python3-gi
  libsqlite3-dev dpkg-dev file lintian desktop-file-utils appstream
)
if [[ "${1:-}" == "--windows" ]]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 wine fonts-symbola x11-utils nsis zip unzip tcl)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  [[ $EUID -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the program need (through sudo unless
# root). Options add the sets for more: --tests (the test suite and its tools), --packaging (the
# .deb and its checks), --windows (the mingw-w64 cross compiler, Wine with its own fonts, which
# Qt's windows need there, and what the end-to-end runs use, NSIS and zip).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n qt6-l10n-tools qt6-qpa-plugins nlohmann-json3-dev
  libsdbus-c++-dev libsystemd-dev libxcb1-dev libxss-dev libsqlite3-dev imagemagick
  fonts-dejavu-core fonts-noto-color-emoji
)
sets=("building and running Tessaloon")
for option in "$@"; do
  case "$option" in
    --tests)
      sets+=("its tests")
      # python3-pyatspi and at-spi2-core read the settings window's state as a screen reader does;
      # libglib2.0-bin brings gdbus, which the end-to-end runs drive the tray menu with; the
      # reminder window's run types into an xterm to show it keeps the focus.
      packages+=(clang-format libgtest-dev googletest dbus-daemon dbus-bin dbus-x11 libglib2.0-bin xvfb
        xdotool x11-utils xterm xfwm4 xfce4-notifyd xfconf faketime clang-14 libclang-rt-14-dev
        python3-dbus python3-gi python3-pyatspi at-spi2-core)
      ;;
    --packaging)
      sets+=("the .deb")
      packages+=(dpkg-dev file lintian desktop-file-utils appstream xvfb python3-dbus python3-gi)
      ;;
    --windows)
      sets+=("the Windows program")
      # dpkg-dev builds Qt and SQLite from Debian's source; tclsh makes SQLite's amalgamation.
      packages+=(dpkg-dev g++-mingw-w64-x86-64-posix wine64 wine fonts-wine python3 xvfb
        xdotool x11-utils nsis zip unzip tcl)
      ;;
    *)
      echo "usage: $0 [--tests] [--packaging] [--windows]" >&2
      exit 2
      ;;
  esac
done
missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  [[ $EUID -eq 0 ]] || as_root=(sudo)
  what="$(printf '%s, ' "${sets[@]}")"
  echo "tools/install-deps.sh: installing ${#missing[@]} Debian packages for ${what%, } (apt-get, as root): ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the .deb into a fresh Debian 12 root made by mmdebstrap (which fetches Debian's
# packages), starts the program there as a user's applications menu would, under Xvfb with a
# tray host, then removes the package and checks that nothing of it is left but the user's
# settings. Takes a few minutes and needs root and the network, so CI leaves it out.
#   tools/try-deb-debian12.sh [dist/tessaloon_<version>_amd64.deb]
set -euo pipefail
id=org.tessaloon.Tessaloon

# Every path of the root but those that change by themselves, one a line.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /check -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache \
    -o -path /var/log \) -prune -o -print | sort
}

# Runs inside the fresh root.
inside() {
  export DEBIAN_FRONTEND=noninteractive
  # What the check needs besides the package: a display, a session bus, a tray host, the
  # reference picture's reader, and a user.
  apt-get install -y -qq --no-install-recommends xvfb dbus-daemon python3-dbus python3-gi \
    imagemagick >/dev/null
  useradd --create-home user
  snapshot >/tmp/before

  (cd /check && apt install -y -q ./tessaloon_*.deb)
  runuser -u user -- env -C /home/user HOME=/home/user dbus-run-session -- \
    /check/tools/x-display.sh -- python3 /check/tools/tray_icon_probe.py \
    /usr/share/tessaloon/assets/icon.ico --desktop-id $id

  apt-get purge -y -qq tessaloon >/dev/null
  snapshot >/tmp/after
  comm -13 /tmp/before /tmp/after >/tmp/new
  echo "left in the user's home after removal:"
  grep '^/home/user/' /tmp/new | sed 's/^/  /'
  # The remaining new files are the libraries it pulled in and the caches their triggers made.
  if grep -i tessaloon /tmp/new | grep -v '^/home/user/' ||
    grep -l "$id" /usr/share/icons/hicolor/icon-theme.cache; then
    echo "FAIL: the removed package left the files above" >&2
    return 1
  fi
  echo "Debian 12: installed, started from its desktop entry with its own tray picture, removed"
}

if [[ "${1:-}" == --inside ]]; then
  inside
  exit
fi

cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls dist/tessaloon_*_amd64.deb | sort -V | tail -n 1)}")
source tools/debian12-root.sh
fresh_debian12_root \
  --customize-hook='mkdir -p "$1/check/tools" "$1/check/bench"' \
  --customize-hook="cp '$deb' \"\$1/check/\"" \
  --customize-hook="cp tools/try-deb-debian12.sh tools/tray_icon_probe.py tools/x-display.sh \"\$1/check/tools/\"" \
  --customize-hook="cp bench/watcher.py \"\$1/check/bench/\"" \
  --customize-hook='chroot "$1" bash /check/tools/try-deb-debian12.sh --inside'

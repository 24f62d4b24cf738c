#!/usr/bin/env bash
# Runs README.md's two set-up commands, read from the README as it stands, in a fresh Debian 12
# root made by mmdebstrap, as an ordinary user with sudo, in what a desktop session gives a user
# (a UTF-8 locale, a runtime folder, the X socket folder, terminals) but no display: the first must
# build the program, which then says that there is no display and exits 1; the second must pass
# the tests.
# Prints the packages each command installed and their sizes. Needs root and Debian's mirror.
#   tools/try-readme-debian12.sh
set -euo pipefail
user=user
home=/home/$user

# The fenced sh blocks of the README's set-up section, one command each.
readme_command() {
  awk '/^## Set-up on a fresh Debian 12 machine/ {in_setup = 1; next}
       in_setup && /^## / {exit}
       in_setup && /^```sh$/ {block++; fenced = 1; next}
       in_setup && /^```$/ {fenced = 0; next}
       fenced && block == n && NF {print}' n="$1" "$home/tessaloon/README.md"
}

installed_packages() { dpkg-query -W -f='${Package}:${Architecture}=${Version}\n' | sort; }

# What the packages that came since $1 (a list of installed_packages) weigh, as apt counts it.
report_packages() {
  local what=$1 before=$2 count=0 download=0 disk=0 package size
  while IFS= read -r package; do
    count=$((count + 1))
    size=$(apt-cache show "${package%%:*}=${package#*=}" | awk '/^Size:/ {print $2; exit}')
    download=$((download + ${size:-0}))
    disk=$((disk + $(dpkg-query -W -f='${Installed-Size}' "${package%=*}") * 1024))
  done < <(comm -13 "$before" <(installed_packages))
  echo "fresh root: $what installed $count packages" \
    "($((download / 1000000)) MB to download, $((disk / 1000000)) MB on disk)"
}

# Runs a README command as the user, in the source folder, with what a session has.
as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="/run/user/$(id -u "$user")" \
    CXXFLAGS=-Werror bash -c "cd ~/tessaloon && $1"
}

# Runs README command $1, timed, and leaves its status in $status and its output in $log.
run_readme_command() {
  local command start before
  command=$(readme_command "$1")
  if [[ -z $command || $command == *$'\n'* ]]; then
    echo "FAIL: the README's set-up command $1 is not one line: '$command'" >&2
    exit 1
  fi
  echo "fresh root: README command $1, as $user: $command"
  before=$(mktemp)
  installed_packages >"$before"
  log=$(mktemp)
  start=$SECONDS
  status=0
  as_user "$command" 2>&1 | tee "$log" || status=$?
  echo "fresh root: README command $1 ended with status $status after $((SECONDS - start)) s"
  report_packages "README command $1" "$before"
}

inside() {
  export DEBIAN_FRONTEND=noninteractive
  mkdir -p -m 1777 /tmp/.X11-unix
  # Terminals the user can open by name, as on an installed system: the root's own /dev/pts gives
  # each new one to uid 5, so a terminal such as xterm cannot open its own.
  mount -t devpts -o newinstance,gid=5,mode=620,ptmxmode=666 devpts /dev/pts
  trap 'umount /dev/pts' EXIT
  # An installed system names itself in /etc/hosts, without which sudo complains at every call.
  getent hosts "$(hostname)" >/dev/null || echo "127.0.1.1 $(hostname)" >>/etc/hosts
  # An installed system has its machine id, which a session bus reads; a made root has none yet.
  [[ -s /etc/machine-id ]] || tr -d - </proc/sys/kernel/random/uuid >/etc/machine-id
  install -d -m 700 -o "$user" -g "$user" "/run/user/$(id -u "$user")"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/$user
  chmod 440 /etc/sudoers.d/$user

  run_readme_command 1
  local no_display="нет графического сеанса"
  if ((status != 1)) || ! grep -q "$no_display" "$log"; then
    echo "FAIL: without a display the program should say \"$no_display\" and exit 1" >&2
    exit 1
  fi
  as_user "./build/default/tessaloon --version"

  run_readme_command 2
  # ctest lists the tests that did not run at its end, each "(Skipped)" or "(Failed)".
  echo "fresh root: tests skipped as an ordinary user: $(grep -c '(Skipped)$' "$log" || true)"
  ((status == 0)) || {
    echo "FAIL: the README's test command failed in a fresh root" >&2
    exit 1
  }
  echo "fresh root: both README commands do what the README says"
}

if [[ "${1:-}" == --inside ]]; then
  inside
  exit
fi

cd "$(dirname "$0")/.."
command -v mmdebstrap >/dev/null || apt-get install -y -qq --no-install-recommends mmdebstrap
repo=$PWD
commit=$(git rev-parse HEAD)
source tools/debian12-root.sh
# With sudo for the user it makes.
fresh_debian12_root --include=sudo \
  --customize-hook="chroot \"\$1\" useradd --create-home --shell /bin/bash --groups sudo $user" \
  --customize-hook="git clone --quiet --no-hardlinks '$repo' \"\$1$home/tessaloon\"" \
  --customize-hook="git -C \"\$1$home/tessaloon\" checkout --quiet --detach $commit" \
  --customize-hook="cp -a '$repo/../shared' \"\$1$home/shared\"" \
  --customize-hook="chroot \"\$1\" chown -R $user: $home" \
  --customize-hook="chroot \"\$1\" bash $home/tessaloon/tools/try-readme-debian12.sh --inside"

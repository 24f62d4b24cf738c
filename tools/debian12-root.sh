# Sourced by the scripts that try something in a fresh Debian 12 root: fresh_debian12_root
# [MMDEBSTRAP OPTION...] makes one with mmdebstrap from Debian's mirrors, as Debian's installer
# leaves it (apt installs recommends), runs the given hooks in it and removes it again.
fresh_debian12_root() {
  local mirror=http://deb.debian.org/debian
  mmdebstrap --quiet --aptopt='APT::Install-Recommends "true"' "$@" bookworm /dev/null \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main"
}

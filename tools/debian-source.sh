# Sourced by the scripts that build a mingw library from Debian's own source package into a cache
# folder.

# Ends the script when the folder is complete (its .tessaloon-complete stamp); otherwise takes the
# folder's lock for the rest of the script, as two runs at once would build into it, and empties it.
begin_cache_folder() {
  local prefix="$1"
  [[ ! -f "$prefix/.tessaloon-complete" ]] || exit 0
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  [[ ! -f "$prefix/.tessaloon-complete" ]] || exit 0
  rm -rf "$prefix"
}

as_root() {
  if [[ $EUID -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs a deb-src twin of the Debian entry.
ensure_deb_src() {
  if grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "Adding a deb-src entry for Debian's sources"
  local suite
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  as_root tee /etc/apt/sources.list.d/tessaloon-debian-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# Downloads the source package at the version into the folder and unpacks it, Debian's patches
# applied, as folder/source.
unpack_debian_source() {
  local package="$1" version="$2" folder="$3"
  command -v dpkg-source >/dev/null || {
    echo "dpkg-dev is missing: run tools/install-deps.sh --windows" >&2
    exit 1
  }
  ensure_deb_src
  (cd "$folder" && apt-get source --download-only "$package=$version" &&
    dpkg-source --no-check -x "${package}"_*.dsc source)
}

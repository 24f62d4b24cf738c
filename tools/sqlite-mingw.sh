#!/usr/bin/env bash
# Provides the SQLite amalgamation (sqlite3.c, sqlite3.h) that the Windows build compiles with
# mingw, made from Debian's own sqlite3 source package with its patches applied, in a cache folder
# outside the checkout. Debian's tarball has no sqlite3.c: its configure (with tclsh and the
# native compiler) and `make sqlite3.c` make it. Does nothing when the folder is already complete.
#   TESSALOON_SQLITE_MINGW  the folder (default: $XDG_CACHE_HOME/tessaloon/sqlite3-<version>)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

DEBIAN_VERSION=3.40.1-2+deb12u2
prefix="${TESSALOON_SQLITE_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaloon/sqlite3-$DEBIAN_VERSION}"
stamp="$prefix/.tessaloon-complete"

source "$repo/tools/debian-source.sh"
begin_cache_folder "$prefix"
command -v tclsh >/dev/null || {
  echo "tclsh is missing: run tools/install-deps.sh --windows" >&2
  exit 1
}

echo "Making the SQLite amalgamation from Debian's sqlite3 $DEBIAN_VERSION into $prefix"
work="$prefix.build"
rm -rf "$work"
mkdir -p "$work/build"
unpack_debian_source sqlite3 "$DEBIAN_VERSION" "$work"
(cd "$work/build" && "$work/source/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
mkdir -p "$prefix"
cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$prefix/"
rm -rf "$work"
echo "made from sqlite3 $DEBIAN_VERSION" >"$stamp"

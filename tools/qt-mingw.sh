#!/usr/bin/env bash
# Provides the static Qt for x86_64-w64-mingw32 that the Windows build links, in a cache folder
# outside the checkout: unpacked from the prebuilt archive when its checksum matches, otherwise
# built from Debian's qt6-base source. Does nothing when the folder is already complete.
#   TESSALOON_QT_MINGW          the folder (default: $XDG_CACHE_HOME/tessaloon/qt6-mingw-6.4.2)
#   TESSALOON_QT_MINGW_ARCHIVE  folder holding the prebuilt archive and its SHA256SUMS
#                               (default: ../shared/qt6-mingw beside the checkout)
#   --from-source               build even where the archive is present
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

QT_VERSION=6.4.2
DEBIAN_VERSION=6.4.2+dfsg-10
ARCHIVE=qt6-mingw-$QT_VERSION-static.tar.xz
prefix="${TESSALOON_QT_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaloon/qt6-mingw-$QT_VERSION}"
archive_dir="${TESSALOON_QT_MINGW_ARCHIVE:-$repo/../shared/qt6-mingw}"
stamp="$prefix/.tessaloon-complete"

if [[ -f "$stamp" ]]; then
  exit 0
fi
mkdir -p "$(dirname "$prefix")"
# Two runs at once would unpack or build into the same folder.
exec 9>"$prefix.lock"
flock 9
if [[ -f "$stamp" ]]; then
  exit 0
fi
rm -rf "$prefix"

as_root() {
  if [[ $EUID -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

unpack_prebuilt() {
  echo "Unpacking the prebuilt Qt $QT_VERSION for mingw into $prefix"
  local work
  work="$(mktemp -d "$prefix.unpack.XXXXXX")"
  tar -xJf "$archive_dir/$ARCHIVE" -C "$work"
  mv "$work/qt6-mingw" "$prefix"
  rmdir "$work"
  echo "prebuilt $ARCHIVE" >"$stamp"
}

# apt-get source needs a deb-src twin of the Debian entry.
ensure_deb_src() {
  if grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "Adding a deb-src entry for Debian's sources"
  local suite
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  as_root tee /etc/apt/sources.list.d/tessaloon-debian-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

build_from_source() {
  echo "Building Qt $QT_VERSION for mingw from Debian's qt6-base source into $prefix"
  command -v dpkg-source >/dev/null || {
    echo "dpkg-dev is missing: run tools/install-deps.sh --windows" >&2
    exit 1
  }
  ensure_deb_src
  local work="$prefix.build"
  rm -rf "$work"
  mkdir -p "$work/build"
  (cd "$work" && apt-get source --download-only "qt6-base=$DEBIAN_VERSION" &&
    dpkg-source --no-check -x qt6-base_*.dsc source)
  (cd "$work/build" && "$work/source/configure" -prefix "$prefix" \
    -release -static -static-runtime -platform linux-g++ -xplatform win32-g++ -qt-host-path /usr \
    -nomake examples -nomake tests -no-opengl -no-dbus -no-feature-sql -no-feature-network \
    -no-feature-testlib -no-feature-printsupport -no-feature-concurrent -no-feature-xml \
    -no-feature-tabletevent -no-zstd -no-icu -no-openssl -no-pkg-config \
    -qt-zlib -qt-libpng -no-libjpeg -qt-pcre -qt-harfbuzz -qt-doubleconversion -qt-freetype \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  if [[ "${TESSALOON_QT_MINGW_CONFIGURE_ONLY:-}" == 1 ]]; then
    echo "Configured in $work/build; stopping before the build as asked"
    exit 0
  fi
  cmake --build "$work/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
  cmake --install "$work/build"
  rm -rf "$work"
  echo "built from qt6-base $DEBIAN_VERSION" >"$stamp"
}

prebuilt_matches() {
  [[ -f "$archive_dir/$ARCHIVE" && -f "$archive_dir/SHA256SUMS" ]] || return 1
  if ! (cd "$archive_dir" && sha256sum --quiet --check SHA256SUMS); then
    echo "$archive_dir/$ARCHIVE does not match its SHA256SUMS: building instead" >&2
    return 1
  fi
}

if [[ "${1:-}" != "--from-source" ]] && prebuilt_matches; then
  unpack_prebuilt
else
  build_from_source
fi

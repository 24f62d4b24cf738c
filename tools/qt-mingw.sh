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

source "$repo/tools/debian-source.sh"
begin_cache_folder "$prefix"

unpack_prebuilt() {
  echo "Unpacking the prebuilt Qt $QT_VERSION for mingw into $prefix"
  local work
  work="$(mktemp -d "$prefix.unpack.XXXXXX")"
  tar -xJf "$archive_dir/$ARCHIVE" -C "$work"
  mv "$work/qt6-mingw" "$prefix"
  rmdir "$work"
  echo "prebuilt $ARCHIVE" >"$stamp"
}

build_from_source() {
  echo "Building Qt $QT_VERSION for mingw from Debian's qt6-base source into $prefix"
  local work="$prefix.build"
  rm -rf "$work"
  mkdir -p "$work/build"
  unpack_debian_source qt6-base "$DEBIAN_VERSION" "$work"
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

#!/usr/bin/env bash
# Builds dist/tessaloon_<version>_amd64.deb: a release build with Debian's flags (-O2, hardening), no
# tests, packed by CPack with its library dependencies worked out by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/deb
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DTESSALOON_TESTS=OFF
cmake --build "$build" -j"${JOBS:-6}"
(cd "$build" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=tessaloon_${version}_$(dpkg --print-architecture).deb
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
if [[ "$changelog_version" != "$version" ]]; then
  echo "packaging/changelog names $changelog_version, the project is $version" >&2
  exit 1
fi
mkdir -p dist
mv "$build/cpack/$deb" dist/
echo "dist/$deb"

#!/usr/bin/env bash
# Makes the Windows release in dist/: tessaloon-<version>-windows-x64.zip, the program's folder
# (stripped tessaloon.exe and its console forwarder tessaloon.com, assets\, translations\,
# licenses\), and tessaloon-<version>-setup.exe, its per-user installer made with NSIS from
# packaging/windows/tessaloon.nsi, with uninstall.exe (src/uninstaller) to remove it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows

tools/qt-mingw.sh
tools/sqlite-mingw.sh
cmake --preset windows ${TESSALOON_WERROR:+-DTESSALOON_WERROR=$TESSALOON_WERROR} >/dev/null
cmake --build --preset windows --target tessaloon tessaloon_console tessaloon_uninstaller
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

package="$build/package"
stage="$package/Tessaloon"
rm -rf "$package"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
# The uninstaller goes into the installer alone, not into the zip.
uninstaller="$package/uninstall.exe"
x86_64-w64-mingw32-strip -o "$uninstaller" "$build/uninstall.exe"
tools/check-windows-imports.sh "$stage/tessaloon.exe" "$stage/tessaloon.com" "$uninstaller"

licenses="$stage/licenses"
mkdir -p "$licenses"
cp packaging/windows/LICENSES.txt "$licenses/README.txt"
cp /usr/share/common-licenses/LGPL-3 "$licenses/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$licenses/GPL-3.txt"
while read -r name package_name; do
  cp "/usr/share/doc/$package_name/copyright" "$licenses/$name.copyright.txt"
done <<'LIST'
qt6-base libqt6core6
freetype libfreetype6
harfbuzz libharfbuzz0b
libpng libpng16-16
zlib zlib1g
pcre2 libpcre2-16-0
nlohmann-json nlohmann-json3-dev
sqlite3 libsqlite3-0
mingw-w64 mingw-w64-common
gcc-runtime gcc-mingw-w64-base
LIST
{
  echo "Tessaloon $version"
  git log -1 --format='built from commit %H (%cs)' 2>/dev/null || true
} >"$licenses/VERSION.txt"
# Notepad before Windows 10 1809 shows LF-only text as one line.
find "$licenses" -type f -exec sed -i 's/\r*$/\r/' {} +

mkdir -p dist
zip_file="dist/tessaloon-$version-windows-x64.zip"
rm -f "$zip_file"
(cd "$package" && zip -qrX "../../../$zip_file" Tessaloon)

# The installer's file lists, made from the folder, so install and uninstall never drift apart.
files="$package/files.nsh"
removals="$package/removals.nsh"
: >"$files"
: >"$removals"
while read -r dir; do
  relative="${dir#"$stage"}"
  windows_dir="\$INSTDIR${relative//\//\\}"
  echo "SetOutPath \"$windows_dir\"" >>"$files"
  while read -r file; do
    echo "File \"$(realpath "$file")\"" >>"$files"
    echo "Delete \"$windows_dir\\$(basename "$file")\"" >>"$removals"
  done < <(find "$dir" -maxdepth 1 -type f | sort)
done < <(find "$stage" -type d | sort)
find "$stage" -mindepth 1 -type d | sort -r | while read -r dir; do
  relative="${dir#"$stage"}"
  echo "RMDir \"\$INSTDIR${relative//\//\\}\"" >>"$removals"
done
echo "SetOutPath \"\$INSTDIR\"" >>"$files"

# The welcome and finish pages' picture: the icon's largest frame on a panel of the icon's own
# gradient (a strip of its left edge, stretched), as the uncompressed 24-bit BMP those pages need.
wizard_bitmap="$package/wizard.bmp"
largest_frame="$(convert assets/icon.ico -format '%w %p\n' info: | sort -n | tail -1 | cut -d' ' -f2)"
convert "assets/icon.ico[$largest_frame]" -resize 256x256 -write mpr:icon +delete \
  mpr:icon -crop 1x176+20+40 +repage -resize '164x314!' \
  \( mpr:icon -resize 112x112 \( +clone -background black -shadow 50x4+0+3 \) +swap -background none \
  -layers merge +repage \) -gravity north -geometry +0+60 -composite -alpha off -type TrueColor \
  BMP3:"$wizard_bitmap"

setup="dist/tessaloon-$version-setup.exe"
# A wide text of src/identity.h, where the program's ids are named once.
identity_text() {
  local text
  text="$(sed -n "s/.*$1\\[\\] = L\"\\(.*\\)\";\$/\\1/p" src/identity.h)"
  [ -n "$text" ] || { echo "No $1 in src/identity.h" >&2; return 1; }
  echo "$text"
}
# The holder as the executables' version information names it.
copyright="$(sed -n 's/^#define TESSALOON_LEGAL_COPYRIGHT "\(.*\)"$/\1/p' "$build/src/version_info.h")"
[ -n "$copyright" ] || { echo "No TESSALOON_LEGAL_COPYRIGHT in $build/src/version_info.h" >&2; exit 1; }
# The installer finds the running program by its tray window's class.
tray_window_class="$(identity_text TRAY_WINDOW_CLASS)"
toast_activator_clsid="$(identity_text TOAST_ACTIVATOR_CLSID)"
makensis -V2 -DVERSION="$version" -DCOPYRIGHT="$copyright" -DSTAGE="$(realpath "$stage")" \
  -DFILES="$(realpath "$files")" -DREMOVALS="$(realpath "$removals")" \
  -DUNINSTALLER="$(realpath "$uninstaller")" \
  -DSIZE_KB="$(($(du -sk "$stage" | cut -f1) + $(du -sk "$uninstaller" | cut -f1)))" \
  -DOUTFILE="$(realpath -m "$setup")" -DTRAY_WINDOW_CLASS="$tray_window_class" \
  -DTOAST_ACTIVATOR_CLSID="$toast_activator_clsid" \
  -DWIZARD_BITMAP="$(realpath "$wizard_bitmap")" \
  packaging/windows/tessaloon.nsi
ls -l "$zip_file" "$setup"

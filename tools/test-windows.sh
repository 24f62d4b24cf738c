#!/usr/bin/env bash
# Cross-builds the Windows program and its tests (mingw-w64, the static Qt of tools/qt-mingw.sh and
# the SQLite of tools/sqlite-mingw.sh),
# checks that the program imports only Windows' own DLLs, and runs every test executable under
# Wine, in a fresh Wine prefix and a virtual X display, inside a Wine desktop whose taskbar takes
# the tray icons. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != "--inside-xvfb" ]]; then
  tools/qt-mingw.sh
  tools/sqlite-mingw.sh
  cmake --preset windows ${TESSALOON_WERROR:+-DTESSALOON_WERROR=$TESSALOON_WERROR}
  cmake --build --preset windows
  tools/check-windows-imports.sh build/windows/tessaloon.exe
  exec tools/x-display.sh -- "$0" --inside-xvfb
fi

source tools/wine-session.sh
use_virtual_desktop 1024x768

# The build's own list, so an executable left from a removed test is not run.
mapfile -t tests < <(sort build/windows/tests/test_executables.txt)
if ((${#tests[@]} == 0)); then
  echo "No test executables in build/windows/tests/test_executables.txt" >&2
  exit 1
fi

failed=()
for exe in "${tests[@]}"; do
  name="$(basename "$exe" .exe)"
  log="$(mktemp)"
  start=$SECONDS
  if timeout 120 wine "$exe" --gtest_color=no >"$log" 2>&1; then
    printf '    Passed  %-28s %4ss\n' "$name" $((SECONDS - start))
  else
    printf '***Failed  %-28s %4ss\n' "$name" $((SECONDS - start))
    cat "$log"
    failed+=("$name")
  fi
  grep -E '^\[  (PASSED|FAILED|SKIPPED) +\]' "$log" | sed 's/^/          /' || true
  rm -f "$log"
done
timeout 60 wineserver -w || true

total=${#tests[@]}
passed=$((total - ${#failed[@]}))
echo
echo "$((100 * passed / total))% tests passed, ${#failed[@]} tests failed out of $total"
if ((${#failed[@]})); then
  echo
  echo "The following tests FAILED:"
  printf '\t%s\n' "${failed[@]}"
  exit 1
fi

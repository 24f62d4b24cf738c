#!/usr/bin/env bash
# Cross-builds the Windows core with mingw-w64 and runs every test executable under Wine, in a
# fresh Wine prefix and a virtual X display (the tray icon needs a taskbar). Exits non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != "--inside-xvfb" ]]; then
  cmake --preset mingw ${TESSALOON_WERROR:+-DTESSALOON_WERROR=$TESSALOON_WERROR}
  cmake --build --preset mingw
  exec xvfb-run --auto-servernum "$0" --inside-xvfb
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names Unix files in the locale's character set: without UTF-8, Cyrillic paths cannot exist.
export LC_ALL=C.UTF-8
WINEPREFIX="$(mktemp -d /tmp/tessaloon-wine.XXXXXX)"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1
# A crash prints its backtrace and ends the test instead of waiting in a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
timeout 60 wineserver -w || true

mapfile -t tests < <(find build/mingw/tests -maxdepth 1 -name '*_test.exe' | sort)
if ((${#tests[@]} == 0)); then
  echo "No test executables in build/mingw/tests" >&2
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

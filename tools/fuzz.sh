#!/usr/bin/env bash
# Builds the settings store's libFuzzer target in build/fuzz and runs it for a while.
# Usage: tools/fuzz.sh [seconds]  (default 60). Prints libFuzzer's final figures.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

CXX="${CXX:-clang++-14}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALOON_FUZZ=ON -DTESSALOON_CORE_ONLY=ON -DTESSALOON_TESTS=OFF \
  ${TESSALOON_WERROR:+-DTESSALOON_WERROR=$TESSALOON_WERROR} >/dev/null
cmake --build "$build" --target config_fuzz -j8

# Every run saves a file; a memory-backed folder keeps that cheap and off the disk.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$scratch_base/tessaloon-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

corpus="$build/corpus"
log="$build/fuzz.log"
mkdir -p "$corpus"
status=0
TMPDIR="$scratch" "$build/fuzz/config_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -dict="$root/fuzz/config.dict" "$corpus" "$root/fuzz/seeds" >"$log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "fuzzing failed (status $status); the full log is $log" >&2
fi
grep -E '^Done [0-9]+ runs|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
exit "$status"

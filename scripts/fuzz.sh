#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on its
# seeds (the corpus grows in the build folder, the seeds stay as they are).
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${KW_BUILD_DIR:-$root/build}")/fuzz"
seconds="${1:-${KW_FUZZ_SECONDS:-30}}"
cd "$root"

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DKW_FUZZ=ON -DKW_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$out"

status=0
passed=0
failed=0
for exe in "$out"/tests/fuzz/*_fuzz; do
  name="$(basename "$exe")"
  seeds="$root/tests/fuzz/seeds/${name%_fuzz}"
  corpus="$out/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$corpus" "$seeds" >"$out/$name.log" 2>&1; then
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$out/$name.log" | tail -n 2
    passed=$((passed + 1))
  else
    tail -n 40 "$out/$name.log"
    echo "FAILED: $name (see $out/$name.log and the crash file $out/$name-*)"
    failed=$((failed + 1))
    status=1
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status

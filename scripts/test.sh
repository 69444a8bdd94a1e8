#!/usr/bin/env bash
# Builds everything and runs every test: the native core tests, the analyser's
# tests, the Windows build of the core tests and of the analyser under Wine,
# and the tests of the real kadenzwacht.exe under Wine on a virtual display with a virtual microphone,
# its installer and its portable zip included.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${KW_BUILD_DIR:-$root/build}")"  # absolute: later steps change directory
jobs="$(nproc)"
cd "$root"

bash scripts/setup-debian.sh test

summary=()
run_ctest() {  # name, build dir, extra ctest args...
  local name="$1" dir="$2"
  shift 2
  local log="$dir/ctest.log"
  local rc=0
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log" || rc=$?
  local line
  line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)"
  summary+=("$name: ${line:-no result}")
  return $rc
}
run_step() {  # name, command...: one summary line, "name: passed" or "name: FAILED"
  local name="$1"
  shift
  if KW_BUILD_DIR="$out" "$@"; then
    summary+=("$name: passed")
  else
    summary+=("$name: FAILED")
    return 1
  fi
}

echo "== Native build (core, analyser, tests, benchmarks)"
cmake -S . -B "$out/native" -G Ninja -DKW_WERROR=ON >/dev/null
ninja -C "$out/native"

echo "== Decoder libraries for the Windows analyser (built once, then taken from the cache)"
deps_started=$SECONDS
bash scripts/build-mingw-deps.sh
echo "Decoder libraries: $((SECONDS - deps_started)) s"

echo "== Windows build (MinGW-w64: kadenzwacht.exe, kadenzwacht-analyse.exe and the core tests)"
cmake -S . -B "$out/windows" -G Ninja -DKW_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/windows"

echo "== Native build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$out/sanitize" -G Ninja -DKW_WERROR=ON -DKW_SANITIZE=ON >/dev/null
ninja -C "$out/sanitize"

status=0
echo "== Packages for Windows users (installer and portable zip; the Wine tests install them)"
run_step package bash scripts/package.sh || status=1

echo "== Native tests"
run_ctest native "$out/native" || status=1

echo "== Native tests under the sanitizers"
run_ctest sanitize "$out/sanitize" || status=1

echo "== Fuzzing (${KW_FUZZ_SECONDS:-30} s per target)"
run_step fuzz bash scripts/fuzz.sh || status=1

echo "== Windows tests under Wine"
export WINEDEBUG=-all
export WINEPREFIX="$out/windows/wineprefix-console"
export KW_ANALYSE="$out/native/cli/kadenzwacht-analyse"
export KW_ARTEFACTS="$out/wine-artefacts"
mkdir -p "$KW_ARTEFACTS"
# The tests of the program copy their prefixes from a template made once per
# Wine version; the core tests' console prefix is a copy of it too, which
# saves a wineboot of its own.
(source tests/wine/harness.sh && kw_prefix_template)
if [ ! -d "$WINEPREFIX" ]; then
  cp -a "$(source tests/wine/harness.sh && kw_template_dir)" "$WINEPREFIX"
fi
# The Wine tests of the program run side by side (each counts as two of the
# -j processors, see tests/wine/tools/CMakeLists.txt).
wine_started=$SECONDS
if ! run_ctest windows "$out/windows"; then
  # Side by side on a loaded machine, a test of the real program can miss a
  # moment (a key before the focus arrived, a page before its buttons) that a
  # lone run shows. The failed ones run once more, one at a time: only a test
  # that fails again fails the run, and the summary names every test that
  # needed the second run, so a flaky test stays visible.
  again="$(awk '/^The following tests FAILED:/ { on = 1; next } on && $2 == "-" { print $3 }' \
    "$out/windows/ctest.log" | paste -sd ' ' -)"
  echo "== Run again alone: $again"
  if (cd "$out/windows" && ctest --output-on-failure --rerun-failed) 2>&1 | tee "$out/windows/ctest-again.log" &&
    [ -n "$again" ]; then
    total="$(grep -Eo 'failed out of [0-9]+' "$out/windows/ctest.log" | tail -n 1 | grep -Eo '[0-9]+$')"
    summary[-1]="windows: 100% tests passed, 0 tests failed out of $total (failed side by side, passed when run again alone: $again)"
  else
    status=1
  fi
fi
echo "Windows tests under Wine: $((SECONDS - wine_started)) s"
wineserver -k 2>/dev/null || true

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
passed=0
failed=0
for s in "${summary[@]}"; do
  if [[ "$s" == *": passed" ]]; then
    passed=$((passed + 1))
  elif [[ "$s" == *": FAILED" ]]; then
    failed=$((failed + 1))
  elif [[ "$s" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    status=1
  fi
done
[ -d "$KW_ARTEFACTS" ] && echo "Screenshots of the Wine tests: $KW_ARTEFACTS"
echo "$passed passed, $failed failed"
exit $status

#!/usr/bin/env bash
# Builds the Windows program and its test helpers, and the native analyser the
# speech tests compare with, and runs every test of the real kadenzwacht.exe
# under Wine (ctest label "wine"). Each test brings up and
# tears down its own virtual display, sound server and Wine prefix; whatever a
# killed test leaves behind is cleaned up on the way out, pass or fail.
# usage: tests/wine/run_all.sh [BUILD_DIR [NATIVE_BUILD_DIR]]
#   (default: build/windows and build/native; KW_ANALYSE names another analyser)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$here/harness.sh"
build="${1:-$root/build/windows}"
native="${2:-$root/build/native}"

cleanup() { bash "$here/reap.sh"; }
trap cleanup EXIT

configure_and_build() {
  cmake -S "$root" -B "$build" -G Ninja -DKW_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
  ninja -C "$build" kadenzwacht kw_wintool kw_layout
  if [ -z "${KW_ANALYSE:-}" ]; then
    cmake -S "$root" -B "$native" -G Ninja -DKW_WERROR=ON >/dev/null
    ninja -C "$native" kadenzwacht-analyse
  fi
}

configure_and_build
export KW_ANALYSE="${KW_ANALYSE:-$native/cli/kadenzwacht-analyse}"
export KW_ARTEFACTS="${KW_ARTEFACTS:-$build/wine-artefacts}"
mkdir -p "$KW_ARTEFACTS"
started=$SECONDS
rc=0
(cd "$build" && ctest -L wine --output-on-failure) || rc=$?
echo "Wine suite: $((SECONDS - started)) s; screenshots in $KW_ARTEFACTS"
exit "$rc"

#!/usr/bin/env bash
# Builds kadenzwacht.exe and starts it: directly on Windows (MSYS2/MinGW shell),
# under Wine on Linux with the user's display and sound server. Without a
# display it runs the program on a virtual display with a virtual microphone
# speaking a generated German sample and saves screenshots.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${KW_BUILD_DIR:-$root/build}"
cd "$root"

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    cmake -S . -B "$out/windows-app" -G Ninja -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$out/windows-app" kadenzwacht
    exec "$out/windows-app/kadenzwacht.exe"
    ;;
esac

bash scripts/setup-debian.sh run
cmake -S . -B "$out/windows-app" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/windows-app" kadenzwacht

if [ -n "${DISPLAY:-}" ]; then
  export WINEDEBUG="${WINEDEBUG:--all}"
  exec wine "$out/windows-app/kadenzwacht.exe"
fi

echo "No display found: running Kadenzwacht on a virtual display with a virtual microphone."
exec bash tests/wine/demo.sh "$out/windows-app/kadenzwacht.exe"

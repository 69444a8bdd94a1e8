#!/usr/bin/env bash
# Builds kadenzwacht.exe and starts it: directly on Windows (MSYS2/MinGW shell),
# under Wine on Linux with the user's display and sound server. Without a
# display it runs the program on a virtual display with a virtual microphone
# speaking a generated German sample and saves screenshots.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${KW_BUILD_DIR:-$root/build}")"  # absolute: later steps change directory
cd "$root"
# shellcheck source=scripts/wine_prefix.sh
source "$root/scripts/wine_prefix.sh"

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    cmake -S . -B "$out/windows-app" -G Ninja -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$out/windows-app" kadenzwacht
    exec "$out/windows-app/kadenzwacht.exe"
    ;;
esac

bash scripts/setup-debian.sh run
# The program reads recordings with FFmpeg's libraries and libsoxr, built for
# Windows once from Debian's sources and then taken from the cache.
bash scripts/build-mingw-deps.sh
cmake -S . -B "$out/windows-app" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/windows-app" kadenzwacht

# The program runs in a Wine prefix of its own, set up once: a replacement in
# the user's prefix would change the fonts of every other program there, and
# what a prefix of the user's holds (Wine's fonts linked or not, replacements
# of its own) would decide how the texts look. Wine ships no Segoe UI; Open
# Sans has nearly its metrics, so the texts take the room they take on Windows.
# KW_WINEPREFIX chooses another folder for it.
prepare_prefix() {
  local prefix="$1" stamp
  stamp="$(wine --version 2>/dev/null), Open Sans"
  if [ -f "$prefix/kw-stamp" ] && [ "$(cat "$prefix/kw-stamp")" = "$stamp" ]; then return 0; fi
  echo "Setting up the Wine prefix $prefix (once)."
  WINEDLLOVERRIDES="mscoree,mshtml=" kw_new_prefix "$prefix" 'REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="Open Sans"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winemenubuilder.exe"=""'
  printf '%s' "$stamp" >"$prefix/kw-stamp"
}

if [ -n "${DISPLAY:-}" ]; then
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEPREFIX="${KW_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/kadenzwacht/wineprefix}"
  prepare_prefix "$WINEPREFIX"
  exec wine "$out/windows-app/kadenzwacht.exe"
fi

echo "No display found: running Kadenzwacht on a virtual display with a virtual microphone."
exec bash tests/wine/demo.sh "$out/windows-app/kadenzwacht.exe"

#!/usr/bin/env bash
# Makes the two packages for Windows users from the Windows build:
#   build/package/Kadenzwacht-VERSION-Setup.exe     the installer (NSIS, 64-bit, German)
#   build/package/Kadenzwacht-VERSION-portable.zip  the program, the analyser, the guide
#                                                   and the licences
# VERSION is the CMake project version. Builds kadenzwacht.exe and
# kadenzwacht-analyse.exe first when needed (in build/windows, or
# KW_BUILD_DIR/windows), and the analyser's decoder libraries before them.
# usage: scripts/package.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${KW_BUILD_DIR:-$root/build}")"  # absolute: later steps change directory
win="$out/windows"
pkg="$out/package"
cd "$root"

bash scripts/setup-debian.sh package
bash scripts/build-mingw-deps.sh
deps="$(bash scripts/build-mingw-deps.sh --print-prefix)"

# Configured again every time: a build folder made before the decoder
# libraries were there has no analyser yet.
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$win" kadenzwacht kadenzwacht-analyse >/dev/null
version="$(cat "$win/kadenzwacht-version.txt")"
[ -n "$version" ] || { echo "no version in $win/kadenzwacht-version.txt" >&2; exit 1; }

setup="$pkg/Kadenzwacht-$version-Setup.exe"
portable="$pkg/Kadenzwacht-$version-portable.zip"
files="$pkg/files"
mkdir -p "$pkg"
rm -rf "$files"
rm -f "$pkg"/Kadenzwacht-*-Setup.exe "$pkg"/Kadenzwacht-*-portable.zip
mkdir -p "$files"

# The program without its debugging information: a third of the size the
# build leaves, the same code.
x86_64-w64-mingw32-strip -o "$files/kadenzwacht.exe" "$win/kadenzwacht.exe"
x86_64-w64-mingw32-strip -o "$files/kadenzwacht-analyse.exe" "$win/cli/kadenzwacht-analyse.exe"

# The guide as one file: its pictures go inline, so that it shows complete
# wherever it is copied and loads nothing from anywhere.
inline_images() {  # HTML_IN DOCS_DIR
  local line src
  while IFS= read -r line || [ -n "$line" ]; do
    while [[ "$line" =~ src=\"(bilder/[A-Za-z0-9_.-]+\.png)\" ]]; do
      src="${BASH_REMATCH[1]}"
      [ -f "$2/$src" ] || { echo "the guide shows $src, which is missing" >&2; return 1; }
      line="${line//src=\"$src\"/src=\"data:image/png;base64,$(base64 -w0 "$2/$src")\"}"
    done
    printf '%s\n' "$line"
  done <"$1"
}
inline_images docs/anleitung.html docs | sed "s|<!--KW_VERSION-->|Version $version|" >"$files/Anleitung.html"
if grep -Eqi '(src|href)="(bilder/|file:)|<link |@import|url\(' "$files/Anleitung.html" ||
  grep -Eoi 'src="[^"]*"' "$files/Anleitung.html" | grep -qv '^src="data:'; then
  echo "the packaged guide still refers to outside files" >&2
  exit 1
fi
# Windows' Notepad of older versions shows a text without CRs on one line.
sed 's/$/\r/' LICENSE >"$files/LICENSE.txt"
# The analyser's libraries: which, under which licence, from which source.
bash scripts/licence_notice.sh "$deps" | sed 's/$/\r/' >"$files/Lizenzen-Analyse.txt"

# Same content, same archive: the files carry the time of the last commit.
stamp="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
touch -d "@$stamp" "$files"/*

bash installer/build-installer.sh "$version" "$files" "$setup"
(cd "$files" && TZ=UTC zip -q -X -9 "$portable" kadenzwacht.exe kadenzwacht-analyse.exe Anleitung.html LICENSE.txt \
  Lizenzen-Analyse.txt)

size() { printf '%s (%d bytes)' "$(numfmt --to=iec-i --suffix=B "$(stat -c %s "$1")")" "$(stat -c %s "$1")"; }
echo "Packages of Kadenzwacht $version:"
echo "  $setup: $(size "$setup")"
echo "  $portable: $(size "$portable")"
echo "  the program $(size "$files/kadenzwacht.exe"), the analyser $(size "$files/kadenzwacht-analyse.exe")"

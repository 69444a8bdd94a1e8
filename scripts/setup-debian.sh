#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Usage: scripts/setup-debian.sh [build|run|test]
set -euo pipefail

purpose="${1:-test}"

build_packages=(cmake ninja-build g++ pkg-config libgtest-dev googletest libbenchmark-dev
                libavformat-dev libavcodec-dev libavutil-dev libsoxr-dev
                g++-mingw-w64-x86-64-posix
                # scripts/build-mingw-deps.sh: Debian's source packages through apt's
                # source mode (dpkg-source unpacks them), FFmpeg's assembly, its make.
                dpkg-dev debian-archive-keyring nasm make)
# Open Sans stands in for Segoe UI under Wine: its metrics are close.
run_packages=(wine wine64 fonts-wine fonts-open-sans)
# The installer and the portable zip (scripts/package.sh).
package_packages=(nsis zip)
# The virtual display, window manager, virtual microphone and speech samples of
# the tests under Wine, the ffmpeg tool that makes the analyser's test recordings,
# and clang's fuzzing and sanitizer runtime.
test_packages=(xvfb x11-utils xdotool openbox imagemagick pulseaudio pulseaudio-utils
               espeak-ng sox libsox-fmt-base strace ffmpeg chromium clang libclang-rt-14-dev
               unzip python3)

case "$purpose" in
  build) wanted=("${build_packages[@]}") ;;
  run) wanted=("${build_packages[@]}" "${run_packages[@]}" xvfb x11-utils openbox imagemagick
               pulseaudio pulseaudio-utils espeak-ng sox libsox-fmt-base) ;;
  package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|run|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Missing packages, and no apt-get to install them: ${missing[*]}" >&2
  exit 1
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

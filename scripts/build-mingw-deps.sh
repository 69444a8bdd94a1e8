#!/usr/bin/env bash
# Cross-builds the analyser's decoder libraries for 64-bit Windows (MinGW-w64,
# static): FFmpeg's libavformat, libavcodec and libavutil, only the demuxers,
# parsers and decoders of the formats the analyser reads, and libsoxr. The
# sources are Debian's own source packages of the versions the native build
# links (cmake/mingw-deps.txt), fetched with apt's source mode through a source
# list of this script's own; nothing else is downloaded. The result, with the
# source packages kept for the licence's relinking offer, lies in
#   ${KW_DEPS_CACHE:-~/.cache/kadenzwacht/mingw-deps}/<versions>/
# and is built once: with a complete cache the script only says so.
# usage: scripts/build-mingw-deps.sh [--print-prefix]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
versions_file="$root/cmake/mingw-deps.txt"
version_of() { awk -v k="$1" '$1 == k { print $2 }' "$versions_file"; }
ffmpeg_version="$(version_of ffmpeg)"   # Debian version, with epoch
soxr_version="$(version_of libsoxr)"
recipe="$(version_of recipe)"
key="ffmpeg-${ffmpeg_version#*:}_soxr-${soxr_version}_r${recipe}"
cache="${KW_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kadenzwacht/mingw-deps}"
dir="$cache/$key"
prefix="$dir/prefix"

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "MinGW decoder libraries up to date: $prefix"
  exit 0
fi

started=$SECONDS
jobs="${KW_JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8
triple=x86_64-w64-mingw32
echo "== Building the MinGW decoder libraries ($key) in $dir"
rm -rf "$dir/build" "$prefix"
mkdir -p "$dir/src" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/build" "$prefix"

# Debian's source packages, through a source list of our own: the system's
# lists and sources stay as they are.
cat >"$dir/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache")
# As root apt hands the download to its own user, who may not write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)
ffmpeg_dir="$dir/src/ffmpeg-$(echo "${ffmpeg_version#*:}" | sed 's/-[^-]*$//')"
soxr_dir="$dir/src/libsoxr-${soxr_version%-*}"
if [ ! -d "$ffmpeg_dir" ] || [ ! -d "$soxr_dir" ]; then
  echo "-- apt-get update (private source list: Debian bookworm, bookworm-updates, bookworm-security)"
  apt-get "${apt_options[@]}" -qq update
  echo "-- apt-get source ffmpeg=$ffmpeg_version libsoxr=$soxr_version"
  rm -rf "$ffmpeg_dir" "$soxr_dir"
  (cd "$dir/src" && apt-get "${apt_options[@]}" -qq source "ffmpeg=$ffmpeg_version" "libsoxr=$soxr_version")
fi

# libsoxr as Debian builds it (all its filter variants, chosen at run time by
# the processor as natively), static, without OpenMP: the analyser asks for one
# thread, and a static libgomp is not worth it.
echo "-- libsoxr: configure and build"
cmake -S "$soxr_dir" -B "$dir/build/soxr" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
  -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_RC_COMPILER=$triple-windres \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-g -O2" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DWITH_LSR_BINDINGS=OFF -Wno-dev >"$dir/build/soxr-configure.log" 2>&1
ninja -C "$dir/build/soxr" -j "$jobs" install >"$dir/build/soxr-build.log"

# FFmpeg: LGPL only, static, no programs, no network, nothing found on the
# build machine by chance; libswresample only because the Opus decoder needs it. The assembly stays on: natively the decoders run
# the processor's SIMD routines, and only the same routines give the same bits.
demuxers=aac,ac3,aiff,amr,amrnb,amrwb,au,avi,caf,eac3,flac,matroska,mov,mp3,mpegps,mpegts,nistsphere,ogg,sds,voc,w64,wav
decoders='aac,aac_fixed,aac_latm,ac3,ac3_fixed,eac3,alac,flac,mp1,mp1float,mp2,mp2float,mp3,mp3float,vorbis,opus,amrnb,amrwb,gsm,gsm_ms,pcm_*,adpcm_*'
parsers=aac,aac_latm,ac3,amr,flac,mpegaudio,opus,vorbis
echo "-- FFmpeg: configure"
mkdir -p "$dir/build/ffmpeg"
(cd "$dir/build/ffmpeg" && "$ffmpeg_dir/configure" \
  --prefix="$prefix" --target-os=mingw32 --arch=x86_64 --enable-cross-compile \
  --cross-prefix=$triple- --cc=$triple-gcc-posix --cxx=$triple-g++-posix \
  --pkg-config=pkg-config --pkg-config-flags=--static \
  --enable-static --disable-shared --disable-programs --disable-doc --disable-debug \
  --disable-autodetect --enable-w32threads --disable-network \
  --disable-everything --disable-avdevice --disable-avfilter --disable-swscale --disable-postproc \
  --enable-demuxer="$demuxers" --enable-decoder="$decoders" --enable-parser="$parsers" \
  >"$dir/build/ffmpeg-configure.log")
echo "-- FFmpeg: build ($jobs jobs)"
make -C "$dir/build/ffmpeg" -j "$jobs" >"$dir/build/ffmpeg-build.log" 2>&1 ||
  { tail -n 30 "$dir/build/ffmpeg-build.log" >&2; exit 1; }
make -C "$dir/build/ffmpeg" install >>"$dir/build/ffmpeg-build.log" 2>&1

# What the licence notice beside the analyser names.
cp "$ffmpeg_dir/COPYING.LGPLv2.1" "$prefix/COPYING.LGPLv2.1"
cp "$soxr_dir/COPYING.LGPL" "$prefix/COPYING.libsoxr" 2>/dev/null || cp "$soxr_dir/LICENCE" "$prefix/COPYING.libsoxr"
cat >"$prefix/versions.txt" <<EOF
ffmpeg $ffmpeg_version
libsoxr $soxr_version
EOF
touch "$prefix/.complete"
echo "MinGW decoder libraries built in $((SECONDS - started)) s: $prefix"

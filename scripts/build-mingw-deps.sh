#!/usr/bin/env bash
# Cross-builds the analyser's decoder libraries for 64-bit Windows (MinGW-w64,
# static): FFmpeg's libavformat, libavcodec, libavutil (and libswresample,
# which its Opus decoder needs), only the demuxers,
# parsers and decoders of the formats the analyser reads, libsoxr, and
# glibc's sin, cos, sincos and their float forms for them (MinGW's differ in
# the last bit, and libsoxr designs its filters with them). The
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
glibc_version="$(version_of glibc)"
recipe="$(version_of recipe)"
key="ffmpeg-${ffmpeg_version#*:}_soxr-${soxr_version}_glibc-${glibc_version}_r${recipe}"
cache="${KW_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kadenzwacht/mingw-deps}"
dir="$cache/$key"
prefix="$dir/prefix"

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$prefix"
  exit 0
fi
# The Windows analyser gives the native one's bits only with the versions the
# native build runs on; a system that has moved on needs the file updated.
for pair in "libavcodec-dev $ffmpeg_version" "libsoxr-dev $soxr_version" "libc6 $glibc_version"; do
  native="$(dpkg-query -W -f='${Version}' "${pair% *}" 2>/dev/null || true)"
  if [ -n "$native" ] && [ "$native" != "${pair#* }" ]; then
    echo "Warning: ${pair% *} is $native here, cmake/mingw-deps.txt names ${pair#* }" >&2
  fi
done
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
glibc_dir="$dir/src/glibc-${glibc_version%-*}"
if [ ! -d "$ffmpeg_dir" ] || [ ! -d "$soxr_dir" ] || [ ! -d "$glibc_dir" ]; then
  echo "-- apt-get update (private source list: Debian bookworm, bookworm-updates, bookworm-security)"
  apt-get "${apt_options[@]}" -qq update
  echo "-- apt-get source ffmpeg=$ffmpeg_version libsoxr=$soxr_version"
  rm -rf "$ffmpeg_dir" "$soxr_dir" "$glibc_dir"
  (cd "$dir/src" && apt-get "${apt_options[@]}" -qq source "ffmpeg=$ffmpeg_version" "libsoxr=$soxr_version")
  # Of glibc's source only its double sin and cos are needed: unpacking and
  # patching all of it would take longer than everything else together.
  echo "-- apt-get source --download-only glibc=$glibc_version (sin and cos taken from it)"
  (cd "$dir/src" && apt-get "${apt_options[@]}" -qq source --download-only "glibc=$glibc_version")
  tar -xJf "$dir/src/glibc_${glibc_version%-*}.orig.tar.xz" -C "$dir/src" \
    "glibc-${glibc_version%-*}/COPYING.LIB" "glibc-${glibc_version%-*}/sysdeps/ieee754/dbl-64" \
    "glibc-${glibc_version%-*}/sysdeps/ieee754/flt-32"
  # Debian's patches must leave these files as they are, or the code is not
  # the one the native analyser runs. (Its patch of flt-32/math_config.h, in
  # 2.36-9+deb12u14, only moves a field of exp2f's table.)
  if tar -xJOf "$dir/src/glibc_${glibc_version}.debian.tar.xz" |
    grep -E '^\+\+\+ .*sysdeps/ieee754/(dbl-64/(s_sin|s_sincos|branred|sincostab|usncs|mydefs)|flt-32/(s_sinf|s_cosf|s_sincosf|sincosf_poly))'; then
    echo "Debian's glibc $glibc_version patches the sine code: build it with its patches" >&2
    exit 1
  fi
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
# build machine by chance; libswresample only because the Opus decoder needs
# it. The assembly stays on (nasm): natively the decoders run the processor's
# SIMD routines, and only the same routines give the same bits.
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

# glibc's sin, cos and sincos, built as glibc builds them on x86-64: plain and
# for processors with FMA and AVX2, chosen at run time by the same test. The
# few internal headers they include are stood in for by the lines below.
echo "-- glibc's sin, cos and sincos"
gs="$dir/build/glibc-sincos"
dbl="$glibc_dir/sysdeps/ieee754/dbl-64"
mkdir -p "$gs/shim"
cat >"$gs/shim/math_private.h" <<'EOF'
#pragma once
#include <errno.h>
#include <stdint.h>
#include <string.h>
#define attribute_hidden
#define __glibc_likely(c) __builtin_expect((c), 1)
#define __glibc_unlikely(c) __builtin_expect((c), 0)
#ifndef __always_inline
#define __always_inline inline __attribute__((always_inline))
#endif
#define __set_errno(e) (errno = (e))
/* The rounding mode is always to nearest here. */
#define SET_RESTORE_ROUND_53BIT(mode) ((void)0)
#define math_check_force_underflow(x) ((void)0)
#define libm_alias_double(from, to)
EOF
for h in fenv_private.h math-underflow.h libm-alias-double.h; do echo '#include "math_private.h"' >"$gs/shim/$h"; done
cat >"$gs/shim/math-barriers.h" <<'EOF'
#pragma once
#define math_opt_barrier(x) ({ __typeof (x) __x = (x); __asm ("" : "+m" (__x)); __x; })
#define math_force_eval(x) ({ __typeof (x) __x = (x); __asm __volatile__ ("" : : "m" (__x)); })
EOF
echo '#define libm_alias_float(from, to)' >"$gs/shim/libm-alias-float.h"
echo '#define HIGH_ORDER_BIT_IS_SET_FOR_SNAN 0' >"$gs/shim/nan-high-order-bit.h"
cat >"$gs/shim/endian.h" <<'EOF'
#pragma once
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
EOF
cat >"$gs/dispatch.c" <<'EOF'
/* sin, cos and sincos for the program: glibc's fused build where FMA and AVX2
   are usable, as glibc's own choice on x86-64, else its plain one. */
double kw_glibc_sin_fma(double), kw_glibc_sin_sse2(double);
double kw_glibc_cos_fma(double), kw_glibc_cos_sse2(double);
void kw_glibc_sincos_fma(double, double *, double *), kw_glibc_sincos_sse2(double, double *, double *);
static int fused(void)
{
  static int usable = -1;
  if (usable < 0) {
    __builtin_cpu_init();
    usable = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
  }
  return usable;
}
double sin(double x) { return fused() ? kw_glibc_sin_fma(x) : kw_glibc_sin_sse2(x); }
double cos(double x) { return fused() ? kw_glibc_cos_fma(x) : kw_glibc_cos_sse2(x); }
void sincos(double x, double *s, double *c)
{
  if (fused()) kw_glibc_sincos_fma(x, s, c); else kw_glibc_sincos_sse2(x, s, c);
}
/* What glibc's float functions call for a NaN or infinite argument. */
float __math_invalidf(float x) { return (x - x) / (x - x); }
EOF
gcc_glibc=($triple-gcc-posix -std=gnu11 -O2 -fno-builtin -Werror=implicit-function-declaration -include "$gs/shim/endian.h" -I "$gs/shim" -I "$dbl")
for variant in sse2 fma; do
  flags=()
  [ "$variant" = fma ] && flags=(-mfma -mavx2)
  "${gcc_glibc[@]}" "${flags[@]}" -D__sin=kw_glibc_sin_$variant -D__cos=kw_glibc_cos_$variant \
    -c "$dbl/s_sin.c" -o "$gs/s_sin_$variant.o"
  # s_sincos.c includes s_sin.c for its kernels; only __sincos is wanted from it.
  "${gcc_glibc[@]}" "${flags[@]}" -D__sincos=kw_glibc_sincos_$variant -D__sin=kw_glibc_sincos_sin_$variant \
    -D__cos=kw_glibc_sincos_cos_$variant -c "$dbl/s_sincos.c" -o "$gs/s_sincos_$variant.o"
done
# sinf, cosf and sincosf (Arm's routines in glibc; libsoxr's single-precision
# engine, which its high quality uses, makes its FFT's twiddles with them):
# computed in double, their plain and fused builds give the same floats, so
# the plain one alone.
flt="$glibc_dir/sysdeps/ieee754/flt-32"
for f in sinf cosf sincosf; do
  "${gcc_glibc[@]}" -I "$flt" -D"$(echo $f | tr a-z A-Z)"=$f -c "$flt/s_$f.c" -o "$gs/s_$f.o"
done
"${gcc_glibc[@]}" -I "$flt" -c "$flt/s_sincosf_data.c" -o "$gs/s_sincosf_data.o"
"${gcc_glibc[@]}" -c "$dbl/branred.c" -o "$gs/branred.o"
"${gcc_glibc[@]}" -c "$dbl/sincostab.c" -o "$gs/sincostab.o"
$triple-gcc-posix -O2 -c "$gs/dispatch.c" -o "$gs/dispatch.o"
# One object: linked as such, it always stands in for MinGW's functions.
$triple-ld -r "$gs"/s_sin_sse2.o "$gs"/s_sin_fma.o "$gs"/s_sincos_sse2.o "$gs"/s_sincos_fma.o \
  "$gs"/branred.o "$gs"/sincostab.o "$gs"/s_sinf.o "$gs"/s_cosf.o "$gs"/s_sincosf.o "$gs"/s_sincosf_data.o \
  "$gs"/dispatch.o -o "$prefix/lib/kw-glibc-sincos.o"

# What the licence notice beside the analyser names.
cp "$ffmpeg_dir/COPYING.LGPLv2.1" "$prefix/COPYING.LGPLv2.1"
cp "$soxr_dir/COPYING.LGPL" "$prefix/COPYING.libsoxr" 2>/dev/null || cp "$soxr_dir/LICENCE" "$prefix/COPYING.libsoxr"
cp "$glibc_dir/COPYING.LIB" "$prefix/COPYING.glibc"
cat >"$prefix/versions.txt" <<EOF
ffmpeg $ffmpeg_version
libsoxr $soxr_version
glibc $glibc_version
EOF
touch "$prefix/.complete"
echo "MinGW decoder libraries built in $((SECONDS - started)) s: $prefix"

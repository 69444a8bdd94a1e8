#!/usr/bin/env bash
# Writes the licence notice of the Windows analyser (docs/lizenzen-analyse.txt.in
# with the versions of cmake/mingw-deps.txt, then the licence texts) to stdout.
# usage: scripts/licence_notice.sh DEPS_PREFIX
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$1"
version_of() { awk -v k="$1" '$1 == k { print $2 }' "$root/cmake/mingw-deps.txt"; }
ffmpeg_debian="$(version_of ffmpeg)"
soxr_debian="$(version_of libsoxr)"
glibc_debian="$(version_of glibc)"
ffmpeg_upstream="${ffmpeg_debian#*:}"
sed -e "s|@FFMPEG_DEBIAN@|$ffmpeg_debian|g" -e "s|@SOXR_DEBIAN@|$soxr_debian|g" \
    -e "s|@FFMPEG_UPSTREAM@|${ffmpeg_upstream%%-*}|g" -e "s|@SOXR_UPSTREAM@|${soxr_debian%-*}|g" \
    -e "s|@GLIBC_DEBIAN@|$glibc_debian|g" -e "s|@GLIBC_UPSTREAM@|${glibc_debian%%-*}|g" \
    "$root/docs/lizenzen-analyse.txt.in"
cat "$prefix/COPYING.LGPLv2.1"
echo "-----------------------------------------------------------------------------"
echo "musl (exp, log, log2, pow):"
echo
cat "$root/base/third_party/musl/COPYRIGHT"
echo "-----------------------------------------------------------------------------"
echo "fdlibm (log10):"
echo
sed -n '/Copyright (C) 1993 by Sun Microsystems/,/====/p' "$root/base/third_party/musl/log10.c" | sed 's/^ \* \{0,1\}//'

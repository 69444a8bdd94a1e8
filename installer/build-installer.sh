#!/usr/bin/env bash
# Makes the Kadenzwacht installer with NSIS from a folder of staged files.
# usage: installer/build-installer.sh VERSION FILES_DIR OUTFILE
#   VERSION    as shown to the user, one to four numbers ("2.0")
#   FILES_DIR  holds kadenzwacht.exe, Anleitung.html and LICENSE.txt
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
version="$1"
files="$(realpath "$2")"
outfile="$(realpath -m "$3")"

[[ "$version" =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || { echo "not a version: '$version'" >&2; exit 2; }
# The version block wants four numbers.
IFS=. read -r -a parts <<<"$version"
while [ "${#parts[@]}" -lt 4 ]; do parts+=(0); done
version4="$(IFS=.; echo "${parts[*]}")"

for f in kadenzwacht.exe Anleitung.html LICENSE.txt; do
  [ -f "$files/$f" ] || { echo "missing $files/$f" >&2; exit 1; }
done
mkdir -p "$(dirname "$outfile")"
# makensis converts its arguments through the locale: without a UTF-8 one a
# path with an umlaut does not survive.
LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 -WX \
  "-DVERSION=$version" "-DVERSION4=$version4" "-DFILES=$files" \
  "-DOUTFILE=$outfile" \
  "$here/kadenzwacht.nsi"

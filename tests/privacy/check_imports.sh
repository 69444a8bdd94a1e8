#!/usr/bin/env bash
# The program records nothing and sends nothing: its import table names only
# the system libraries it needs and no network library (and no runtime DLL
# that would have to travel with it).
# Usage: check_imports.sh kadenzwacht.exe [objdump]
set -euo pipefail
exe="$1"
objdump="${2:-x86_64-w64-mingw32-objdump}"

imports="$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)"
echo "Imports of $(basename "$exe"):"
printf '  %s\n' $imports

allowed="bcrypt.dll comctl32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll winmm.dll advapi32.dll api-ms-win-crt-runtime-l1-1-0.dll"
network="ws2_32.dll wsock32.dll wininet.dll winhttp.dll urlmon.dll dnsapi.dll iphlpapi.dll mswsock.dll netapi32.dll rpcrt4.dll secur32.dll crypt32.dll"
status=0
for dll in $imports; do
  if [[ " $network " == *" $dll "* ]]; then
    echo "FAIL: imports the network library $dll"
    status=1
  elif [[ " $allowed " != *" $dll "* ]]; then
    echo "FAIL: imports $dll, which is neither a system library it needs nor expected"
    status=1
  fi
done
[ -n "$imports" ] || { echo "FAIL: no import table read"; status=1; }
[ $status -eq 0 ] && echo "ok: only system libraries, no network library"
exit $status

#!/usr/bin/env bash
# Windows looks for a library that is not among its known DLLs in the
# program's own folder first; a planted one there would run inside the
# program. The program therefore imports only known DLLs in the ordinary way,
# delay-loads the others (bcrypt, gdiplus, winmm, comctl32), and its entry point
# confines the search to System32 before anything else: the first call in
# wWinMain is SetDefaultDllDirectories, with LOAD_LIBRARY_SEARCH_SYSTEM32.
# Usage: check_dll_search.sh kadenzwacht.exe [objdump]  (a build with symbols)
set -euo pipefail
exe="$1"
objdump="${2:-x86_64-w64-mingw32-objdump}"
nm="${objdump%objdump}nm"
status=0
fail() { echo "FAIL: $*"; status=1; }

# Windows 10's known DLLs among those the program may import plainly.
known=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll "
imports="$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)"
[ -n "$imports" ] || fail "no import table read from $exe"
for dll in $imports; do
  [[ "$known" == *" $dll "* ]] || fail "imports $dll in the ordinary way, which is no known DLL"
done

# The delay-import descriptors of the four, and the helper that resolves them.
symbols="$("$nm" "$exe")"
for lib in bcrypt gdiplus winmm comctl32; do
  grep -q " __DELAY_IMPORT_DESCRIPTOR_lib${lib}_delay_a\$" <<<"$symbols" || fail "$lib is not delay-loaded"
done
grep -q ' T __delayLoadHelper2$' <<<"$symbols" || fail "no delay-load helper linked"
# And no other: the import check of the privacy tests reads the ordinary table only.
delayed="$(sed -n 's/.* __DELAY_IMPORT_DESCRIPTOR_lib\(.*\)_delay_a$/\1/p' <<<"$symbols" | sort | tr '\n' ' ')"
[ "$delayed" = "bcrypt comctl32 gdiplus winmm " ] || fail "delay-loads $delayed, expected bcrypt comctl32 gdiplus winmm"

# The entry point's first call, and its argument 0x800 set just before it.
listing="$("$objdump" -d --no-show-raw-insn --disassemble=wWinMain "$exe")"
first_call="$(grep -m1 -E '\scall\s' <<<"$listing" || true)"
[[ "$first_call" == *"__imp_SetDefaultDllDirectories"* ]] ||
  fail "the first call in wWinMain is not SetDefaultDllDirectories: $first_call"
before="$(grep -B3 -m1 -E '\scall\s' <<<"$listing")"
grep -qE 'mov\s+\$0x800,%ecx' <<<"$before" || fail "SetDefaultDllDirectories is not given 0x800 (System32):"$'\n'"$before"

[ $status -eq 0 ] && echo "ok: imports only known DLLs ($(tr '\n' ' ' <<<"$imports")), delay-loads bcrypt, gdiplus, winmm and comctl32, and wWinMain first calls SetDefaultDllDirectories(0x800)"
exit $status

# shellcheck shell=bash
# A new Wine prefix for kadenzwacht.exe, made the same way for the program's
# own prefix (scripts/run.sh) and for the tests' template (tests/wine/harness.sh).

# kw_new_prefix PREFIX REG: boots PREFIX, links Wine's fonts into it and
# imports REG, the text of a registry file (starting with REGEDIT4). Variables
# set before the call (DISPLAY, WINEDLLOVERRIDES) reach every Wine process of it.
kw_new_prefix() {
  local prefix="$1" reg="$2"
  mkdir -p "$prefix"
  WINEPREFIX="$prefix" wineboot -i </dev/null >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" wineserver -w
  # This Wine does not look into its own font folder, and without these links
  # GDI+ finds no font at all.
  ln -sf /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
  # C:\ is drive_c: the file must lie there for regedit to find it.
  printf '%s\n' "$reg" >"$prefix/drive_c/kw-prefix.reg"
  WINEPREFIX="$prefix" wine regedit /S 'C:\kw-prefix.reg' </dev/null >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
  rm -f "$prefix/drive_c/kw-prefix.reg"
}

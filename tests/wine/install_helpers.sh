# shellcheck shell=bash
# Helpers of the tests of the installer and the portable zip
# (tests/wine/test_install*.sh, test_portable*.sh); sourced after harness.sh.
#
# The packages are those scripts/package.sh made beside the Windows build of
# the program under test: KW_EXE=BUILD/windows/kadenzwacht.exe -> BUILD/package
# (KW_PACKAGE_DIR moves it).

KW_UNINST_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kadenzwacht'

# kw_version: the version the Windows build was configured with ("2.0").
kw_version() { tr -d '\n' <"$(dirname "$KW_EXE")/kadenzwacht-version.txt"; }

# kw_version4 VERSION: the same with four numbers, as the version block holds them ("2, 0, 0, 0").
kw_version4() {
  local parts
  IFS=. read -r -a parts <<<"$1"
  while [ "${#parts[@]}" -lt 4 ]; do parts+=(0); done
  (IFS=,; printf '%s' "${parts[*]}") | sed 's/,/, /g'
}

# kw_find_packages: sets KW_VERSION, KW_SETUP (the installer), KW_PORTABLE
# (the zip) and KW_FILES (the files both carry, as package.sh staged them);
# stops the test when the packages are missing or older than the program.
kw_find_packages() {
  local dir
  dir="${KW_PACKAGE_DIR:-$(dirname "$(dirname "$KW_EXE")")/package}"
  KW_VERSION="$(kw_version)"
  KW_SETUP="$dir/Kadenzwacht-$KW_VERSION-Setup.exe"
  KW_PORTABLE="$dir/Kadenzwacht-$KW_VERSION-portable.zip"
  KW_FILES="$dir/files"
  [ -f "$KW_SETUP" ] && [ -f "$KW_PORTABLE" ] && [ -f "$KW_FILES/kadenzwacht.exe" ] ||
    kw_die "no packages of version $KW_VERSION in $dir: run bash scripts/package.sh first"
  [ "$KW_SETUP" -nt "$KW_EXE" ] || kw_die "the packages in $dir are older than $KW_EXE: run bash scripts/package.sh again"
}

# ---------------------------------------------------------------- paths and registry

# kw_win_env NAME: a Windows environment variable of this prefix (LOCALAPPDATA, ProgramFiles, …).
kw_win_env() { wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r\n'; }

# kw_unix WINDOWS_PATH: the same path on the Linux side.
kw_unix() { winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r\n'; }

# kw_reg_value ROOT NAME: a value of the uninstall entry under ROOT (HKCU, HKLM);
# non-zero when the entry or the value is missing.
kw_reg_value() {
  local out
  out="$(wine reg query "$1\\$KW_UNINST_KEY" /v "$2" </dev/null 2>/dev/null | tr -d '\r')" || return 1
  awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]+/, ""); print; found = 1 } END { exit !found }' <<<"$out"
}
kw_reg_entry_exists() { wine reg query "$1\\$KW_UNINST_KEY" </dev/null >/dev/null 2>&1; }
kw_reg_entry_gone() { ! kw_reg_entry_exists "$1"; }

# kw_lnk_target LNK: the target a shell link names (the local base path of its
# link information, ANSI; the install paths here are ASCII).
kw_lnk_target() {
  local f="$1" flags offset base
  flags="$(od -An -tu4 -j 20 -N 4 "$f" | tr -d ' ')"
  offset=76
  # An item id list comes first when the link carries one; its size precedes it.
  if ((flags & 1)); then offset=$((offset + 2 + $(od -An -tu2 -j 76 -N 2 "$f" | tr -d ' '))); fi
  ((flags & 2)) || return 1
  base="$(od -An -tu4 -j $((offset + 16)) -N 4 "$f" | tr -d ' ')"
  dd if="$f" bs=1 skip=$((offset + base)) count=520 2>/dev/null | tr '\0' '\n' | head -n 1
}

# ---------------------------------------------------------------- running the packages

# kw_run_setup EXE ARGS...: runs an installer or uninstaller and waits for it;
# prints its exit code (the wine loader passes it on).
kw_run_setup() {
  local rc=0
  (cd "$(dirname "$1")" && exec wine "$@" </dev/null >>"$KW_RUN/setup.log" 2>&1) || rc=$?
  printf '%s' "$rc"
}

# kw_run_command_line LINE: runs a command line as the uninstall entry holds it
# ("C:\…\uninstall.exe" /S) and prints the exit code.
kw_run_command_line() {
  local line="$1" exe args
  [[ "$line" =~ ^\"([^\"]+)\"[[:space:]]*(.*)$ ]] || kw_fail "not a quoted command line: $line"
  exe="$(kw_unix "${BASH_REMATCH[1]}")"
  args="${BASH_REMATCH[2]}"
  # shellcheck disable=SC2086
  kw_run_setup "$exe" $args
}

# kw_uninstaller_copy_gone: no copy of an uninstaller (Un.exe, which the
# uninstaller starts from the temporary folder and leaves to do the work) runs
# in this prefix.
kw_uninstaller_copy_gone() {
  local p
  for p in $(pgrep -x Un.exe 2>/dev/null); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 1
  done
  return 0
}

# kw_all_gone PATH...: true when none of the paths exists.
kw_all_gone() {
  local p
  for p in "$@"; do [ ! -e "$p" ] || return 1; done
}

# kw_dialog_with TEXT [SECONDS]: prints the visible dialog window (class
# #32770) that holds a control whose text contains TEXT; waits up to SECONDS.
kw_dialog_with() {
  local text="$1" end=$((SECONDS + ${2:-10})) hwnd
  while [ "$SECONDS" -le "$end" ]; do
    for hwnd in $(kw_wt list | awk -F'\t' '$2 == 1 && $3 == "#32770" { print $1 }'); do
      if kw_wt dump "$hwnd" | grep -qF -- "$text"; then
        printf '%s' "$hwnd"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# kw_window_gone HWND: true once the window no longer exists.
kw_window_gone() { ! kw_wt exists "$1"; }

# press HWND ID|TEXT: clicks the wizard's button once it is there.
press() {
  kw_wait_until 5 kw_wt click "$1" "$2" ||
    kw_fail "no button $2 in window $1:"$'\n'"$(kw_wt dump "$1" 2>&1 | head -n 30)"
}

# kw_start_wizard: the installer's wizard, started beside the test from its
# own folder; setup_pid is its process.
kw_start_wizard() {
  (cd "$(dirname "$KW_SETUP")" && exec wine "$KW_SETUP" </dev/null >>"$KW_RUN/setup.log" 2>&1) &
  setup_pid=$!
}

# ---------------------------------------------------------------- the binaries

# kw_check_version_block EXE VERSION: the resources hold a version block with
# VERSION as file and product version, and the product name.
kw_check_version_block() {
  local exe="$1" version="$2" rc numbers
  rc="$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null | grep -v '^  0x')" ||
    kw_fail "the resources of $(basename "$exe") cannot be read"
  numbers="$(kw_version4 "$version")"
  grep -q "^ FILEVERSION $numbers\$" <<<"$rc" && grep -q "^ PRODUCTVERSION $numbers\$" <<<"$rc" ||
    kw_fail "$(basename "$exe"): no version block with $numbers:"$'\n'"$(grep -A3 VERSIONINFO <<<"$rc")"
  local value
  for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" '"ProductName", "Kadenzwacht"' \
    '"CompanyName", "Kadenzwacht-Projekt"'; do
    grep -qF "VALUE $value" <<<"$rc" || kw_fail "$(basename "$exe"): the version block lacks $value"
  done
}

# kw_check_system_imports FILE: every library in FILE's import table is a
# Windows system library, and none is a network library.
kw_check_system_imports() {
  local file="$1" dll imports
  imports="$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)"
  [ -n "$imports" ] || kw_fail "no import table read from $file"
  local system=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll "
  local network=" ws2_32.dll wsock32.dll wininet.dll winhttp.dll urlmon.dll dnsapi.dll iphlpapi.dll mswsock.dll netapi32.dll "
  for dll in $imports; do
    [[ "$network" != *" $dll "* ]] || kw_fail "$(basename "$file") imports the network library $dll"
    [[ "$system" == *" $dll "* ]] || kw_fail "$(basename "$file") imports $dll, which is no system library"
  done
  kw_log "imports of $(basename "$file"): $(tr '\n' ' ' <<<"$imports")"
}

#!/usr/bin/env bash
# The settings cannot be written, in two ways, one start each:
#   locked   the folder %APPDATA%\Kadenzwacht and the settings file in it are
#            immutable (chattr +i: the tests run as root, and Wine's root
#            ignores permission bits, but not this attribute). The program
#            reads the file (Vordergrund=0.00: not on top), saves on T (now on
#            top, in memory only) and at the end; every write fails.
#   blocked  %APPDATA%\Kadenzwacht is a regular file, so the folder cannot be
#            created and nothing can be read or written: defaults (on top).
# Either way the program runs, shows no message box (no window of class
# #32770), ends with exit code 0, and the files are exactly as before; no
# settings file turns up anywhere else in the prefix.
# usage: test_fault_readonly_settings.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# Everything under the user folders and the Windows folder that is a settings
# file of ours, or the blocking file: path, type and checksum.
fingerprint() {
  (cd "$WINEPREFIX/drive_c" && find . \( -iname 'kadenzwacht*' \) -printf '%p %y\n' | sort |
    while read -r path type; do
      if [ "$type" = f ]; then printf '%s f %s\n' "$path" "$(sha256sum <"$path" | cut -d' ' -f1)"; else printf '%s %s\n' "$path" "$type"; fi
    done)
}

# The immutable attribute outlives the test unless taken off again; kw_down
# could not remove the run folder otherwise.
LOCKED=()
unlock_all() {
  local p
  for p in "${LOCKED[@]}"; do chattr -i "$p" 2>/dev/null || true; done
  LOCKED=()
}
lock() { chattr +i "$1" && LOCKED+=("$1"); }
# kw_down takes the test's exit status from $?, so it is handed on.
unlock_then_down() {
  local status=$?
  unlock_all
  (exit "$status")
  kw_down
}

# run_case NAME TOPMOST_AT_START: start, no box, T switches and saves (a write
# that fails), no box, close with exit code 0.
run_case() {
  local name="$1" topmost="$2"
  kw_launch "($name)"
  sleep 1.5
  kw_alive "($name)"
  kw_no_boxes "($name) after the start"
  kw_topmost_is "$KW_MAIN" "$topmost" ||
    kw_fail "$name: always on top should be $topmost at the start: $(kw_wt state "$KW_MAIN")"
  kw_key t
  kw_wait_until 3 kw_topmost_is "$KW_MAIN" "$((1 - topmost))" ||
    kw_fail "$name: T did not switch always on top: $(kw_wt state "$KW_MAIN")"
  sleep 0.5
  kw_no_boxes "($name) after the save of T"
  kw_screenshot "readonly-settings-$name" >/dev/null
  kw_quit
  kw_no_boxes "($name) after closing"
}

kw_up
trap unlock_then_down EXIT
ini="$(kw_ini_path)"
folder="$(dirname "$ini")"

# ---- locked: folder and file immutable
kw_settings Untergrenze=4.00 Obergrenze=6.00 Vordergrund=0.00
if lock "$ini" && lock "$folder"; then
  before="$(fingerprint)"
  run_case locked 0
  after="$(fingerprint)"
  [ "$after" = "$before" ] || kw_fail "locked: the files changed:"$'\n'"before:"$'\n'"$before"$'\n'"after:"$'\n'"$after"
  unlock_all
  kw_log "ok: locked settings folder: read, T saved in vain, no message, exit code 0, files unchanged"
else
  unlock_all
  kw_log "the file system refuses chattr +i here: the locked case is left out"
fi

# ---- blocked: a regular file where the folder belongs
rm -rf "$folder"
printf 'kein Ordner\n' >"$folder"
before="$(fingerprint)"
run_case blocked 1
after="$(fingerprint)"
[ "$after" = "$before" ] || kw_fail "blocked: the files changed:"$'\n'"before:"$'\n'"$before"$'\n'"after:"$'\n'"$after"
kw_log "ok: settings folder cannot be created: defaults, no message, exit code 0, nothing written"

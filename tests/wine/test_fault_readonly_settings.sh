#!/usr/bin/env bash
# The settings cannot be written, in two ways, one start each:
#   locked   the folder %APPDATA%\Kadenzwacht and the settings file in it are
#            immutable (chattr +i: the tests run as root, and Wine's root
#            ignores permission bits, but not this attribute). The program
#            reads the file (Vordergrund=0.00: not on top), saves on T (now on
#            top, in memory only) and at the end; every write fails.
#   blocked  %APPDATA%\Kadenzwacht is a regular file, so the folder cannot be
#            created and nothing can be read or written: defaults (on top).
# Either way the first failed save shows one German box "Kadenzwacht" that
# names the file and the reason; a second T fails silently; the program runs
# on, ends with exit code 0 (no box at the end), and the files are exactly as
# before; no settings file turns up anywhere else in the prefix.
# And a third start: the folder deleted while the program runs is made again
# by the next save (T), without a box.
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

# run_case NAME TOPMOST_AT_START REASON: start, no box; T switches and saves
# (a write that fails): one box naming the reason; T again: no box; close
# with exit code 0.
run_case() {
  local name="$1" topmost="$2" reason="$3" box text
  kw_launch "($name)"
  kw_wait_capture
  kw_alive "($name)"
  kw_no_boxes "($name) after the start"
  kw_topmost_is "$KW_MAIN" "$topmost" ||
    kw_fail "$name: always on top should be $topmost at the start: $(kw_wt state "$KW_MAIN")"
  kw_key t
  box="$(kw_box Kadenzwacht)" || kw_fail "$name: the failed save of T showed no box"
  text="$(kw_box_text "$box")"
  grep -qF 'Die Einstellungen konnten nicht gespeichert werden.' <<<"$text" &&
    grep -qF 'kadenzwacht.ini' <<<"$text" && grep -qF "Grund: $reason" <<<"$text" ||
    kw_fail "$name: the box should name the file and the reason \"$reason\":"$'\n'"$text"
  kw_screenshot "readonly-settings-$name-box" >/dev/null
  kw_press "$box" 1 "the box of the failed save ($name)"
  kw_wait_until 3 kw_topmost_is "$KW_MAIN" "$((1 - topmost))" ||
    kw_fail "$name: T did not switch always on top: $(kw_wt state "$KW_MAIN")"
  kw_focus "$KW_MAIN"
  kw_key t
  kw_wait_until 3 kw_topmost_is "$KW_MAIN" "$topmost" || kw_fail "$name: the second T did not switch back"
  kw_no_box_within Kadenzwacht 1000 || kw_fail "$name: the second failed save showed a box again"
  kw_alive "($name) after the failed saves"
  kw_quit
}

kw_up
trap unlock_then_down EXIT
ini="$(kw_ini_path)"
folder="$(dirname "$ini")"

# ---- locked: folder and file immutable
kw_settings Untergrenze=4.00 Obergrenze=6.00 Vordergrund=0.00
if lock "$ini" && lock "$folder"; then
  before="$(fingerprint)"
  run_case locked 0 "Kein Schreibzugriff"
  after="$(fingerprint)"
  [ "$after" = "$before" ] || kw_fail "locked: the files changed:"$'\n'"before:"$'\n'"$before"$'\n'"after:"$'\n'"$after"
  unlock_all
  kw_log "ok: locked settings folder: read, T saved in vain, one box, exit code 0, files unchanged"
else
  unlock_all
  kw_log "the file system refuses chattr +i here: the locked case is left out"
fi

# ---- blocked: a regular file where the folder belongs
rm -rf "$folder"
printf 'kein Ordner\n' >"$folder"
before="$(fingerprint)"
run_case blocked 1 "Der Ordner der Einstellungen fehlt"
after="$(fingerprint)"
[ "$after" = "$before" ] || kw_fail "blocked: the files changed:"$'\n'"before:"$'\n'"$before"$'\n'"after:"$'\n'"$after"
kw_log "ok: settings folder cannot be created: defaults, one box, exit code 0, nothing written"

# ---- gone: the folder deleted while the program runs is made again
rm -f "$folder"
kw_settings Untergrenze=4.00 Obergrenze=6.00 Vordergrund=0.00
kw_launch "(gone)"
kw_wait_capture
rm -rf "$folder"
kw_key t
kw_wait_until 5 test -f "$ini" || kw_fail "gone: T did not write the settings file again"
kw_expect_ini Vordergrund=1.00 Untergrenze=4.00 Obergrenze=6.00 -- "after T with the folder gone"
kw_no_box_within Kadenzwacht 500 || kw_fail "gone: a box appeared although the save worked"
kw_quit
kw_log "ok: the folder deleted while running: T made it again and wrote the file"

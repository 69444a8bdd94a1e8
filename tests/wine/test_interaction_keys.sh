#!/usr/bin/env bash
# The main window's keys and context menu: the space bar pauses and resumes
# (status line "Angehalten (Leertaste)" and back), M and T switch the melody
# display and always-on-top and save each switch, T changes the z-order at
# once, F1 shows the help box, Shift+F10 opens the context menu at client point
# (20, 20), and its third entry from the bottom opens the about box.
# usage: test_interaction_keys.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/kit.sh"
kw_take_args "$@"

GREY="$(kw_hex_rgb 8c9098)"

key() { xdotool key --clearmodifiers "$@"; }

# status_extent PNG: "pixels rightmost" of the grey status text.
status_extent() { kw_role_scan "$1" Status 30 "$GREY" | head -n 1; }

# The status band of the frame as its own image, for exact comparison.
status_crop() {  # PNG OUT
  local x y w h
  read -r x y w h <<<"$(kw_op_rect Status)"
  convert "$1" -crop "$(awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v ox="$KW_CX" -v oy="$KW_CY" \
    'BEGIN { printf "%dx%d+%d+%d", w, h, ox + x, oy + y }')" +repage "$2"
}
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

ini_is() {  # KEY VALUE
  [ "$(kw_ini_get "$1" 2>/dev/null)" = "$2" ]
}

topmost_is() { kw_wt state "$hwnd" | grep -q "topmost=$1"; }

window_gone() { ! kw_wt exists "$1"; }

# A box of class #32770 with this title; prints its hwnd.
find_box() { kw_wt find '#32770' "$1" "${2:-5000}"; }

KW_DPI=96 kw_up
kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window"
kw_wt foreground "$hwnd" >/dev/null || true
sleep 1
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" lamp=0

# ---- space bar: pause and resume
before="$(kw_screenshot keys-running)"
status_crop "$before" "$KW_RUN/status-running.png"
running="$(status_extent "$before")"
key space
sleep 0.6
paused_png="$(kw_screenshot keys-paused)"
status_crop "$paused_png" "$KW_RUN/status-paused.png"
paused="$(status_extent "$paused_png")"
# "Angehalten (Leertaste)" is longer than "Bitte sprechen …" and drawn in the same grey.
[ "${paused#* }" -gt "${running#* }" ] && ! same_image "$KW_RUN/status-running.png" "$KW_RUN/status-paused.png" ||
  kw_fail "space did not pause: status text extent $running before, $paused after"
key space
sleep 0.6
resumed_png="$(kw_screenshot keys-resumed)"
status_crop "$resumed_png" "$KW_RUN/status-resumed.png"
same_image "$KW_RUN/status-running.png" "$KW_RUN/status-resumed.png" ||
  kw_fail "after the second space the status line is not the one before the pause ($resumed_png)"
kw_log "ok: space pauses and resumes"

# ---- M: melody display off and on, each switch saved
key m
kw_wait_until 3 ini_is MelodieAnzeigen 0.00 || kw_fail "after M the file holds MelodieAnzeigen=$(kw_ini_get MelodieAnzeigen), expected 0.00"
key shift+m
kw_wait_until 3 ini_is MelodieAnzeigen 1.00 || kw_fail "after Shift+M the file holds MelodieAnzeigen=$(kw_ini_get MelodieAnzeigen), expected 1.00"
kw_log "ok: M and Shift+M switch the melody display and save"

# ---- T: always on top off and on, z-order at once, saved
topmost_is 1 || kw_fail "the main window should start topmost (Vordergrund defaults to on)"
key t
kw_wait_until 3 ini_is Vordergrund 0.00 || kw_fail "after T the file holds Vordergrund=$(kw_ini_get Vordergrund), expected 0.00"
topmost_is 0 || kw_fail "after T the main window is still topmost: $(kw_wt state "$hwnd")"
key t
kw_wait_until 3 ini_is Vordergrund 1.00 || kw_fail "after the second T the file holds Vordergrund=$(kw_ini_get Vordergrund)"
topmost_is 1 || kw_fail "after the second T the main window is not topmost: $(kw_wt state "$hwnd")"
kw_log "ok: T switches the z-order and saves"

# ---- F1: the help box, owned by the main window
key F1
box="$(find_box 'Hilfe – Kadenzwacht')" || kw_fail "F1 showed no box titled \"Hilfe – Kadenzwacht\""
dump="$(kw_wt dump "$box")"
grep -q 'Die Kadenzwacht hört über das Mikrofon mit und zählt Silben' <<<"$dump" ||
  kw_fail "the help box does not start with the first paragraph:"$'\n'"$dump"
# (the window helper reads the first thousand characters only)
grep -qx '  Grün    = gutes Tempo' <<<"$dump" || kw_fail "the help box lacks the aligned legend:"$'\n'"$dump"
kw_screenshot keys-help >/dev/null
kw_wt click "$box" 1 >/dev/null || kw_fail "no OK button in the help box"
kw_wait_until 3 window_gone "$box" || kw_fail "the help box did not close"
kw_log "ok: F1 shows the help box"

# ---- Shift+F10: the context menu at client point (20, 20); Escape closes it
key shift+F10
menu="$(kw_wt find '#32768' '*' 3000)" || kw_fail "Shift+F10 opened no menu"
read -r mx my _ _ <<<"$(kw_wt rect "$menu")"
[ "$mx" -eq $((KW_CX + 20)) ] && [ "$my" -eq $((KW_CY + 20)) ] ||
  kw_fail "the menu stands at $mx,$my, expected client point (20, 20) = $((KW_CX + 20)),$((KW_CY + 20))"
kw_screenshot keys-menu >/dev/null
key Escape
kw_log "ok: Shift+F10 opens the menu at client point (20, 20)"

# ---- the about box from the menu: Up three times reaches "Über die Kadenzwacht"
sleep 0.3
key shift+F10
kw_wt find '#32768' '*' 3000 >/dev/null || kw_fail "the menu did not open again"
key Up Up Up Return
about="$(find_box 'Über die Kadenzwacht')" || kw_fail "no about box after choosing its menu entry"
dump="$(kw_wt dump "$about")"
grep -q 'Ampel für Sprechtempo und Sprechmelodie' <<<"$dump" || kw_fail "the about box lacks its content:"$'\n'"$dump"
grep -q 'SysLink' <<<"$dump" || kw_fail "the about box is not the task dialog with its link:"$'\n'"$dump"
kw_screenshot keys-about >/dev/null
# Wine's task dialog ignores Escape; Close is button 8.
kw_wt click "$about" 8 >/dev/null || kw_fail "no Close button in the about box"
kw_wait_until 3 window_gone "$about" || kw_fail "the about box did not close"
kw_log "ok: the about box is a task dialog with the link"

# ---- the microphone submenu: its fourth entry is device 2, the virtual microphone
sleep 0.3
key shift+F10
kw_wt find '#32768' '*' 3000 >/dev/null || kw_fail "the menu did not open for the device choice"
key Down Right
sleep 0.3
kw_screenshot keys-microphones >/dev/null
key Down Down Down Return
kw_wait_until 3 ini_is Mikrofon KW-Mikrofon || kw_fail "after choosing device 2 the file holds Mikrofon='$(kw_ini_get Mikrofon)', expected KW-Mikrofon"
kw_log "ok: the microphone submenu chooses device 2 by its entry"

# ---- F3: the calibration prompt; Cancel starts nothing
key F3
prompt="$(find_box Kalibrieren)" || kw_fail "F3 showed no box titled \"Kalibrieren\""
grep -qF 'Sprechen Sie nach »OK« etwa 30 Sekunden lang' <<<"$(kw_wt dump "$prompt")" ||
  kw_fail "the calibration prompt lacks its text:"$'\n'"$(kw_wt dump "$prompt")"
kw_wt click "$prompt" 2 >/dev/null || kw_fail "no Cancel button in the calibration prompt"
kw_wait_until 3 window_gone "$prompt" || kw_fail "the calibration prompt did not close"
kw_log "ok: F3 asks before calibrating"

kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended during the key tests"
kw_stop_app "$hwnd"
kw_log "ok: keys, menu, help and about box"

#!/usr/bin/env bash
# The main window's keys and context menu: the space bar pauses and resumes
# (status line "Angehalten (Leertaste)" and back), M and T switch the melody
# display and always-on-top and save each switch (the file replaced by a
# complete copy, not rewritten in place), T changes the z-order at
# once, F1 shows the help box, Shift+F10 opens the context menu at client point
# (20, 20), its entry "Über die Kadenzwacht" opens the about box, and the
# microphone submenu's entry of the virtual microphone chooses it.
# usage: test_interaction_keys.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# status_extent PNG: "pixels rightmost" of the grey status text.
status_extent() { kw_status "$1"; printf '%s %s' "${KW_STATUS_PX[Grey]}" "${KW_STATUS_RIGHT[Grey]}"; }

# The status band of the frame as its own image, for exact comparison.
status_crop() {  # PNG OUT
  local x y w h
  read -r x y w h <<<"$(kw_op_rect Status)"
  convert "$1" -crop "$(awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v ox="$KW_CX" -v oy="$KW_CY" \
    'BEGIN { printf "%dx%d+%d+%d", w, h, ox + x, oy + y }')" +repage "$2"
}
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

KW_DPI=96 kw_up
kw_launch
hwnd="$KW_MAIN"
kw_wait_capture
kw_client "$hwnd"
kw_wait_for_shot 3 keys-running kw_status_shows lamp=0 || kw_fail "no \"Bitte sprechen …\" after the start ($KW_PNG)"
kw_frame "$KW_CW" "$KW_CH" lamp=0

# ---- space bar: pause and resume
before="$KW_PNG"
status_crop "$before" "$KW_RUN/status-running.png"
running="$(status_extent "$before")"
kw_key space
# "Angehalten (Leertaste)" is longer than "Bitte sprechen …" and drawn in the same grey.
paused_shown() {
  status_crop "$KW_PNG" "$KW_RUN/status-paused.png"
  paused="$(status_extent "$KW_PNG")"
  [ "${paused#* }" -gt "${running#* }" ] && ! same_image "$KW_RUN/status-running.png" "$KW_RUN/status-paused.png"
}
kw_wait_for_shot 3 keys-paused paused_shown || kw_fail "space did not pause: status text extent $running before, $paused after"
kw_key space
resumed_shown() {
  status_crop "$KW_PNG" "$KW_RUN/status-resumed.png"
  same_image "$KW_RUN/status-running.png" "$KW_RUN/status-resumed.png"
}
kw_wait_for_shot 3 keys-resumed resumed_shown ||
  kw_fail "after the second space the status line is not the one before the pause ($KW_PNG)"
kw_log "ok: space pauses and resumes"

# ---- M: melody display off and on, each switch saved
kw_key m
kw_expect_ini MelodieAnzeigen=0.00 -- "after M"
kw_key shift+m
kw_expect_ini MelodieAnzeigen=1.00 -- "after Shift+M"
kw_log "ok: M and Shift+M switch the melody display and save"

# ---- T: always on top off and on, z-order at once, saved
kw_topmost_is "$hwnd" 1 || kw_fail "the main window should start topmost (Vordergrund defaults to on)"
inode="$(stat -c %i "$(kw_ini_path)")"
kw_key t
kw_expect_ini Vordergrund=0.00 -- "after T"
# A save replaces the file by a complete copy and never rewrites it in place
# (a crash in between would leave it empty): a new file, nothing left beside it.
[ "$(stat -c %i "$(kw_ini_path)")" != "$inode" ] || kw_fail "the save after T rewrote kadenzwacht.ini in place"
[ ! -e "$(kw_ini_path).neu" ] || kw_fail "the save after T left kadenzwacht.ini.neu behind"
kw_topmost_is "$hwnd" 0 || kw_fail "after T the main window is still topmost: $(kw_wt state "$hwnd")"
kw_key t
kw_expect_ini Vordergrund=1.00 -- "after the second T"
kw_topmost_is "$hwnd" 1 || kw_fail "after the second T the main window is not topmost: $(kw_wt state "$hwnd")"
kw_log "ok: T switches the z-order and saves"

# ---- F1: the help window, owned by the main window
kw_key F1
box="$(kw_box 'Hilfe – Kadenzwacht')" || kw_fail "F1 showed no box titled \"Hilfe – Kadenzwacht\""
dump="$(kw_wt dump "$box")"
grep -q 'Die Kadenzwacht hört über das Mikrofon mit und zählt Silben' <<<"$dump" ||
  kw_fail "the help box does not start with the first paragraph:"$'\n'"$dump"
# (the window helper reads the first thousand characters only)
grep -qxF $'Grün\t= gutes Tempo' <<<"$dump" || kw_fail "the help box lacks the legend's two-column line:"$'\n'"$dump"
kw_screenshot keys-help >/dev/null
kw_press "$box" 1 "the help box"
kw_log "ok: F1 shows the help box"

# ---- Shift+F10: the context menu at client point (20, 20); Escape closes it
menu="$(kw_open_menu)"
read -r mx my _ _ <<<"$(kw_wt rect "$menu")"
[ "$mx" -eq $((KW_CX + 20)) ] && [ "$my" -eq $((KW_CY + 20)) ] ||
  kw_fail "the menu stands at $mx,$my, expected client point (20, 20) = $((KW_CX + 20)),$((KW_CY + 20))"
kw_screenshot keys-menu >/dev/null
kw_key Escape
kw_log "ok: Shift+F10 opens the menu at client point (20, 20)"

# ---- the about box from the menu
kw_menu_choose "Über die Kadenzwacht"
about="$(kw_box 'Über die Kadenzwacht')" || kw_fail "no about box after choosing its menu entry"
dump="$(kw_wt dump "$about")"
grep -q 'Ampel für Sprechtempo und Sprechmelodie' <<<"$dump" || kw_fail "the about box lacks its content:"$'\n'"$dump"
grep -q '^8	Button' <<<"$dump" || kw_fail "the about box is not the task dialog with its Close button:"$'\n'"$dump"
# The project has no address: no link, no made-up web site.
! grep -qiE 'SysLink|example|http|www|Kontakt' <<<"$dump" || kw_fail "the about box names an address:"$'\n'"$dump"
kw_screenshot keys-about >/dev/null
# Wine's task dialog ignores Escape; Close is button 8.
kw_press "$about" 8 "the about box"
kw_log "ok: the about box is a task dialog"

# ---- the microphone submenu: the entry of the virtual microphone chooses it
# (the devices' order differs from start to start)
kw_choose_microphone KW-Mikrofon
kw_expect_ini Mikrofon=KW-Mikrofon -- "after choosing the entry of KW-Mikrofon"
kw_log "ok: the microphone submenu chooses the virtual microphone by its entry"

# ---- F3: the calibration prompt; Cancel starts nothing
prompt="$(kw_calibration_prompt)"
grep -qF 'Sprechen Sie nach „OK“ etwa 30 Sekunden lang' <<<"$(kw_wt dump "$prompt")" ||
  kw_fail "the calibration prompt lacks its text:"$'\n'"$(kw_wt dump "$prompt")"
kw_press "$prompt" 2 "the calibration prompt"
kw_log "ok: F3 asks before calibrating"

kw_alive "during the key tests"
kw_quit
kw_log "ok: keys, menu, help and about box"

#!/usr/bin/env bash
# The review: F4 opens "Rückblick – Kadenzwacht" over a talk in progress, the
# main window's lamps go on following the speech behind it, its charts show
# the talk (a lamp-coloured tempo line over the green band), "In die
# Zwischenablage" puts a bitmap of the picture on the clipboard, Esc closes
# it, the menu entry opens it again, F4 closes it, and F4 held down opens it
# and leaves it open.
# usage: test_review.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly TITLE="Rückblick – Kadenzwacht"

kw_up
kw_speech_clip "$KW_RUN/speech.wav" 16
kw_settings Untergrenze=1.00 Obergrenze=9.00  # every rate lies in the green range
kw_launch
kw_frame "$KW_CW" "$KW_CH" rate=4.5
kw_mic_play "$KW_RUN/speech.wav"
# The talk is under way once the green lamp lights (two seconds of speech).
green_lit() { (KW_QUIET_FAIL=1 kw_check_lamps "$KW_PNG" 1) >/dev/null 2>&1; }
kw_wait_for_shot 8 main-talking green_lit || kw_fail "the green lamp did not light while the talk plays ($KW_PNG)"

kw_key F4
review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"
kw_alive "after F4"
kw_enabled_is "$KW_MAIN" 1 || kw_fail "the main window was disabled while the review is open"

# Behind the open review the main window goes on listening: its green lamp lights.
kw_focus "$KW_MAIN"
kw_wait_check 5 main-behind-review kw_check_lamps PNG 1
kw_focus "$review"
# The review redraws once a second: the tempo line, drawn in the lamp's
# colour over the talk so far, grows in.
read -r rx ry rw rh <<<"$(kw_wt client "$review")"
green="rgb($(kw_colour Green | tr ' ' ','))"
tempo_line() {
  lines="$(convert "$KW_PNG" -crop "${rw}x${rh}+${rx}+${ry}" +repage -fuzz 10% -fill white -opaque "$green" \
    -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:)"
  awk -v n="$lines" 'BEGIN { exit !(n > 40) }'
}
kw_wait_for_shot 5 review-open tempo_line || kw_fail "no green tempo line in the review ($lines pixels in $KW_PNG)"

kw_wt click "$review" "In die &Zwischenablage" >/dev/null || kw_fail "no copy button"
kw_wait_until 3 kw_wt clipboard >/dev/null || kw_fail "the clipboard holds no bitmap after the copy"
read -r _ bw bh <<<"$(kw_wt clipboard)"
[ "$bw" -eq "$rw" ] && [ "$bh" -gt $((rh / 2)) ] || kw_fail "the copied bitmap is ${bw}x${bh}, the review ${rw}x${rh}"

kw_focus "$review"
kw_key Escape
kw_wait_gone "$review" "the review on Esc"

open_from_menu() {
  kw_focus "$KW_MAIN"
  kw_menu_choose "Rückblick …"
}
open_from_menu
review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "the menu entry opened no review window"
kw_focus "$review"
kw_key F4
kw_wait_gone "$review" "the review on F4"

# F4 held down opens the review once; its repeats do not close it again.
kw_focus "$KW_MAIN"
kw_hold F4 1.5
review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 held down left no review window open"
kw_focus "$review"
kw_key Escape
kw_wait_gone "$review" "the review on Esc after the held F4"
kw_mic_wait
kw_quit

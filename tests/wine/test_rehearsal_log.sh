#!/usr/bin/env bash
# The rehearsal log is the user's choice. With the default settings a talk of
# more than a minute's speech, ended by R, leaves nothing beside the settings
# file. The settings window's check box "Übungen im Verlauf aufbewahren"
# stores Verlauf=1; then two talks, one ended by R and one by the end of the
# Windows session (and the program's close after it), leave two lines in
# verlauf.csv, in their order, each with the median rate the review showed.
# The history in the review counts them. Turning the log off asks whether to
# delete the file: "Nein" keeps it, "Ja" deletes it.
# duration: about 270 s
# usage: test_rehearsal_log.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly TITLE="Rückblick – Kadenzwacht"
readonly LOG_BOX=3008      # the check box of the Verlauf row
readonly CLIP_SECONDS=78   # about 65 s of speech: more than the minute a talk needs to be kept

kw_up
kw_speech_clip "$KW_RUN/a.wav" "$CLIP_SECONDS" 150
kw_speech_clip "$KW_RUN/b.wav" "$CLIP_SECONDS" 120
kw_speech_clip "$KW_RUN/c.wav" "$CLIP_SECONDS" 175
kw_settings Untergrenze=1.00 Obergrenze=9.00
folder="$(dirname "$(kw_ini_path)")"
log="$folder/verlauf.csv"

# talk FILE: plays it into the microphone to its end, and a second more for
# the last frames to become final (nothing on screen says when they are).
talk() {
  kw_mic_play "$1"
  kw_mic_wait
  sleep 1
}
# shown_rate NAME: the review's median rate now (F4, copy, Esc), with a point.
shown_rate() {
  to_main
  kw_key F4
  local review
  review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"
  kw_wait_until 3 kw_wt click "$review" "In die &Zwischenablage" || kw_fail "no copy button in the review"
  kw_wait_until 3 kw_wt clipboard >/dev/null || kw_fail "nothing on the clipboard after the copy"
  kw_wt clipboard | tail -n +2 | tr -d '\r' >"$KW_RUN/$1.txt"
  kw_log "$1: $(tr '\n' '|' <"$KW_RUN/$1.txt")"
  kw_focus "$review"
  kw_key Escape
  kw_wait_gone "$review" "the review on Esc"
  awk 'index($0, "Tempo (Median): ") == 1 { v = substr($0, 17); sub(/ .*/, "", v); sub(/,/, ".", v); print v }' \
    "$KW_RUN/$1.txt"
}
# column NAME LINE: the value of a column of the log's line LINE (1 = the first talk).
column() {
  awk -F, -v name="$1" -v line="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next }
    NR == line + 1 { print $c }' "$log"
}
beside_settings() { (cd "$folder" && ls -A | tr '\n' ' '); }
# to_main: the main window in front with the X input focus. After a start in
# a display that had a program before, and after one of its windows closed,
# Wine may leave that focus on no window although the main window is in
# front, so that keys reach nothing: a click into it (where a left click does
# nothing) gives it the focus.
to_main() {
  local x y w h
  kw_focus "$KW_MAIN"
  read -r x y w h <<<"$(kw_wt rect "$KW_MAIN")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

day_begun="$(date +%Y-%m-%d)"
kw_launch
# ---- the default: nothing beside the settings file
talk "$KW_RUN/a.wav"
rate_a="$(shown_rate a)"
to_main
kw_key r
case "$(kw_ini_get Verlauf)" in "" | 0.00) ;; *) kw_fail "the settings file says Verlauf=$(kw_ini_get Verlauf)" ;; esac
[ "$(beside_settings)" = "kadenzwacht.ini " ] ||
  kw_fail "with the default settings, a talk (median $rate_a) left beside the settings file: $(beside_settings)"

# ---- the check box turns the log on
to_main
kw_open_settings
kw_wt click "$KW_SETTINGS" "$LOG_BOX" >/dev/null || kw_fail "no check box $LOG_BOX in the settings window"
kw_press "$KW_SETTINGS" "$KW_SETTINGS_OK" "the settings window"
kw_expect_ini Verlauf=1.00 -- "after ticking the check box"
[ ! -e "$log" ] || kw_fail "turning the log on wrote $log before any talk ended"

talk "$KW_RUN/b.wav"
rate_b="$(shown_rate b)"
to_main
kw_key r
kw_wait_until 3 test -s "$log" || kw_fail "R after a talk of a minute left no $log"
talk "$KW_RUN/c.wav"
rate_c="$(shown_rate c)"
# The session ends (as Windows tells it on logging off): the talk's line goes
# in then; the program's close after it adds none.
kw_wt post "$KW_MAIN" 0x16 1 0 >/dev/null || kw_fail "could not post WM_ENDSESSION"
lines() { [ "$(wc -l <"$log")" -eq "$1" ]; }
kw_wait_until 3 lines 3 || kw_fail "the end of the session left $(($(wc -l <"$log") - 1)) talks in the log, expected 2"
kw_quit
cp "$log" "$KW_ARTEFACTS/rehearsal-verlauf.csv"
kw_log "verlauf.csv:"$'\n'"$(cat "$log")"

[ "$(wc -l <"$log")" -eq 3 ] || kw_fail "the log holds $(($(wc -l <"$log") - 1)) talks, expected 2:"$'\n'"$(cat "$log")"
head -n 1 "$log" | grep -q '^start,listenedMinutes,speakingMinutes,medianRate,' || kw_fail "the log has no header"
for n in 1 2; do
  shown="$([ "$n" = 1 ] && echo "$rate_b" || echo "$rate_c")"
  kept="$(column medianRate "$n")"
  # The review shows one decimal, the file two: they agree to the rounding.
  awk -v a="$kept" -v b="$shown" 'BEGIN { d = a - b; exit !(d > -0.051 && d < 0.051) }' ||
    kw_fail "talk $n: the log keeps the median rate $kept, the review showed $shown"
  awk -v m="$(column speakingMinutes "$n")" 'BEGIN { exit !(m >= 1) }' ||
    kw_fail "talk $n kept with $(column speakingMinutes "$n") min of speech"
done
[[ "$(column start 1)" < "$(column start 2)" ]] || kw_fail "the talks' starts are not in order: $(column start 1), $(column start 2)"
# (the talk may have begun on the day before, when the test ran over midnight)
[[ "$(column start 1)" == "$day_begun"T* || "$(column start 1)" == "$(date +%Y-%m-%d)T"* ]] ||
  kw_fail "the first talk's start is $(column start 1), the test ran from $day_begun to $(date +%Y-%m-%d)"
[ "$(beside_settings)" = "kadenzwacht.ini verlauf.csv " ] || kw_fail "beside the settings file: $(beside_settings)"

# ---- turning it off asks: "Nein" keeps the file, "Ja" deletes it
untick() {  # ANSWER_ID
  to_main
  kw_open_settings
  kw_wt click "$KW_SETTINGS" "$LOG_BOX" >/dev/null || kw_fail "no check box $LOG_BOX"
  kw_wt click "$KW_SETTINGS" "$KW_SETTINGS_OK" >/dev/null
  local box
  box="$(kw_box Verlauf)" || kw_fail "turning the log off asked nothing"
  kw_box_text "$box" | grep -q 'verlauf.csv' || kw_fail "the question does not name the file: $(kw_box_text "$box")"
  kw_press "$box" "$1" "the question about the log's file"
  kw_wait_gone "$KW_SETTINGS" "the settings window"
  kw_expect_ini Verlauf=0.00 -- "after unticking the check box"
}
kept="$(md5sum <"$log")"
kw_launch
to_main

# ---- the history in the review: the two talks of the log
kw_key F4
review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"
kw_wait_until 3 kw_wt click "$review" "Ve&rlauf" || kw_fail "no button »Verlauf« in the review"
history_shown() { kw_wt clipboard | tail -n +2 | head -n 1 | tr -d '\r' | grep -q '^Verlauf – 2 Übungen$'; }
sleep 0.5  # nothing says when the pane has changed; the copy below reads the heading
kw_wt click "$review" "In die &Zwischenablage" >/dev/null || kw_fail "no copy button"
kw_wait_until 3 history_shown || kw_fail "the history's heading is »$(kw_wt clipboard | sed -n 2p)«"
kw_screenshot rehearsal-history >/dev/null
kw_focus "$review"
kw_key Escape
kw_wait_gone "$review" "the review on Esc"

untick 7
[ "$(md5sum <"$log" 2>/dev/null)" = "$kept" ] || kw_fail "»Nein« did not keep $log as it was"
to_main
kw_open_settings
kw_wt click "$KW_SETTINGS" "$LOG_BOX" >/dev/null
kw_press "$KW_SETTINGS" "$KW_SETTINGS_OK" "the settings window"
kw_no_box_within Verlauf 1000 || kw_fail "turning the log on asked something"
kw_expect_ini Verlauf=1.00
untick 6
kw_wait_until 3 test ! -e "$log" || kw_fail "»Ja« did not delete $log"
kw_quit

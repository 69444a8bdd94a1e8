#!/usr/bin/env bash
# The calibration's progress with two digits, its longest status text, stays
# in its box, whole, at the default size, at twice that and at the smallest
# wide and tall windows with text: German speech runs the calibration to 28 or
# 29 s of speech (the analyser says when), the space bar holds it there, and
# the status line is checked at each size (the UI font's digits are all
# equally wide, so any two-digit progress is as wide as 29 s). Then the
# calibration goes on to its result.
# usage: test_status_fit_calibration.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/status_fit.sh"
kw_require_analyser

# Where the space bar is pressed, in seconds of speech since the start: the
# program hears 0.1-0.6 s later than the player plays, which costs up to about
# half a second of speech, and 30 s would end the calibration.
readonly HOLD_AT_SPEECH=29.2

kw_up
status_sizes
fixture="$KW_RUN/calibration.wav"
kw_speech_clip "$fixture" 40
# Within its first 55 s the analyser's speech time is all the speech so far.
"$KW_ANALYSER" --messfenster 55 "$fixture" >"$KW_RUN/analyser.csv" 2>"$KW_RUN/analyser.log" ||
  kw_fail "the analyser failed on $fixture"
hold="$(awk -F, -v s="$HOLD_AT_SPEECH" 'NR > 1 && $4 >= s { print $1; exit }' "$KW_RUN/analyser.csv")"
[ -n "$hold" ] || kw_fail "the fixture holds less than $HOLD_AT_SPEECH s of speech"
kw_log "the analyser reaches $HOLD_AT_SPEECH s of speech at $hold s of the file"

kw_settings
kw_launch
sleep 1.5  # the capture's first buffers
kw_calibration_start
kw_mic_play "$fixture"
t0="$(date +%s%N)"
wake=$((t0 + $(awk -v a="$hold" 'BEGIN { printf "%d", a * 1000 }') * 1000000))
now="$(date +%s%N)"
[ "$now" -lt "$wake" ] && sleep "$(awk -v d="$((wake - now))" 'BEGIN { printf "%.3f", d / 1e9 }')"
kw_key space
sleep 0.3
kw_no_box_within "$KW_CALIBRATION_RESULT" 200 || kw_fail "the calibration ended before the space bar held it"
status_at_all_sizes calibration-29 lamp=5 stopped=1 calib=29 last=4

# Going on, the calibration comes to its result; No keeps the bounds.
kw_key space
box="$(kw_calibration_result 15000)" || kw_fail "no result box after the calibration went on"
kw_press "$box" 7 "the result box"
kw_quit

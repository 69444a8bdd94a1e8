#!/usr/bin/env bash
# The calibration's progress with two digits, its longest status text, stays
# in its box, whole, at the default size, at twice that and at the smallest
# wide and tall windows with text: German speech runs the calibration to 28 or
# 29 s of speech (the analyser says when), then the microphone falls silent,
# which holds the progress there, and the status line is checked at each size
# (the UI font's digits are all equally wide, so any two-digit progress is as
# wide as 29 s). Then more speech takes the calibration to its result.
# duration: about 50 s
# usage: test_status_fit_calibration.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/status_fit.sh"
kw_require_analyser

# Where the speech stops, in seconds of speech since the start: the program
# hears 0.1-0.6 s later than the player plays, and what the sound server has
# buffered still arrives; 30 s would end the calibration.
readonly HOLD_AT_SPEECH=28.9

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
kw_wait_capture
kw_calibration_start
kw_mic_play "$fixture"
t0="$(date +%s%N)"
wake=$((t0 + $(awk -v a="$hold" 'BEGIN { printf "%d", a * 1000 }') * 1000000))
now="$(date +%s%N)"
# The moment the analyser reaches that much speech: a time into the file, no state.
[ "$now" -lt "$wake" ] && sleep "$(awk -v d="$((wake - now))" 'BEGIN { printf "%.3f", d / 1e9 }')"
kill "$KW_PLAY_PID" 2>/dev/null || true
kw_mic_wait
kw_no_box_within "$KW_CALIBRATION_RESULT" 1000 || kw_fail "the calibration ended before the speech stopped"
status_at_all_sizes calibration-29 lamp=4 calib=29 last=4

# More speech takes the calibration to its result; No keeps the bounds.
kw_speech_clip "$KW_RUN/more.wav" 10
kw_mic_play "$KW_RUN/more.wav"
box="$(kw_calibration_result 15000)" || kw_fail "no result box after more speech"
kw_press "$box" 7 "the result box"
kw_quit

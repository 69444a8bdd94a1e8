#!/usr/bin/env bash
# A whole calibration driven by speech: F3 shows the prompt "Kalibrieren", OK
# starts it, German speech from espeak-ng goes into the virtual microphone;
# meanwhile the status line shows the near-white calibration progress while the
# lamp goes on working. After 30 s of speech the box "Kalibrierung
# abgeschlossen" proposes bounds that match what the analyser proposes for the
# same recording, and Yes writes exactly the box's numbers into the file. The
# settings window, opened during the calibration, then shows the new bounds,
# and its OK keeps them instead of writing its old fields back.
# duration: about 40 s
# usage: test_calibration_speech.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
kw_require_analyser

# espeak-ng barely pauses at 150 words/min: about 31 s of the recording hold
# the 30 s of speech; three rounds of the text (48 s) leave room for a late start.
readonly FIXTURE_SECONDS=48
# The capture starts at OK, the player a moment later, and the sound server's
# buffers add 0.1-0.6 s: the program's calibration window is not the
# analyser's to the frame. The tempo and melody proposals are rounded to
# tenths, so a rate a hair away can land one tenth off; more than this is a
# real difference.
readonly TOLERANCE=0.2

# close_to A B: |A - B| within the tolerance.
close_to() { awk -v a="$1" -v b="$2" -v t="$TOLERANCE" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t + 1e-9) }'; }
two_decimals() { awk -v v="$1" 'BEGIN { printf "%.2f", v }'; }

kw_up
fixture="$KW_RUN/calibration.wav"
kw_speech_clip "$fixture" "$FIXTURE_SECONDS"
kw_analyser_proposal "$fixture"
cp "$KW_RUN/analyser-proposal.txt" "$KW_ARTEFACTS/calibration-analyser.txt"
# Bounds far from the proposal, so that a write of any of them shows.
kw_settings Untergrenze=3.00 Obergrenze=6.00

kw_launch
kw_frame "$KW_CW" "$KW_CH" melody=1 rate=4.7 last=4.7
kw_wait_capture

t_start=$SECONDS
kw_calibration_start
kw_mic_play "$fixture"
t_play=$SECONDS

# ---- during the calibration: the progress text in near-white, the lamp lit
calibration_shown() {
  local png="$1" lamp_colours
  kw_status "$png"
  # Grey is not asked for: the antialiased edges of near-white text pass for it.
  lamp_colours=$((KW_STATUS_PX[Yellow] + KW_STATUS_PX[Green] + KW_STATUS_PX[Red]))
  [ "${KW_STATUS_PX[NearWhite]}" -ge 30 ] && [ "$lamp_colours" -le 3 ] ||
    kw_fail "while calibrating the status line should be near-white text: ${KW_STATUS_PX[NearWhite]} near-white, ${KW_STATUS_PX[Yellow]}/${KW_STATUS_PX[Green]}/${KW_STATUS_PX[Red]} yellow/green/red pixels in $png"
  # 4.7 syllables/s lies in the file's green range 3-6: the lamp keeps working.
  kw_check_lamps "$png" 1
}
kw_wait_check 15 calibration-running calibration_shown PNG
kw_log "ok: the status line shows the calibration, the lamp stays green"
# The settings window stays open while the calibration ends.
kw_open_settings
kw_expect_fields "$KW_SETTINGS" Untergrenze=3,0 Obergrenze=6,0

# ---- the result box after 30 s of speech
box="$(kw_calibration_result 40000)" || kw_fail "no box \"$KW_CALIBRATION_RESULT\" within 40 s of speech"
kw_log "result box after $((SECONDS - t_play)) s of playback"
# The ticks go on under the box while the speech goes on: the calibration has
# ended, so no second result box may stack up on the first.
kw_stays 2 "a second box opened after the calibration ended, beside the one result box" kw_count_is '#32770' 1
kill "$KW_PLAY_PID" 2>/dev/null || true
kw_screenshot calibration-result >/dev/null
text="$(kw_box_text "$box")"
kw_log "box text:"$'\n'"$text"
kw_read_proposal "$text"
lo="$KW_LO" hi="$KW_HI" mlo="$KW_MLO" mhi="$KW_MHI"

close_to "$lo" "$A_LO" && close_to "$hi" "$A_HI" ||
  kw_fail "the box proposes $lo – $hi syllables/s, the analyser $A_LO – $A_HI (tolerance $TOLERANCE)"
if [ -n "$A_MLO" ]; then
  [ -n "$mlo" ] || kw_fail "the analyser measured the melody, the box proposes no melody range:"$'\n'"$text"
  close_to "$mlo" "$A_MLO" && close_to "$mhi" "$A_MHI" ||
    kw_fail "the box proposes a lively range $mlo – $mhi, the analyser $A_MLO – $A_MHI (tolerance $TOLERANCE)"
fi
kw_log "ok: the box proposes $lo – $hi (melody ${mlo:-none} – ${mhi:-none}), as the analyser does"

# ---- Yes stores the box's numbers
kw_press "$box" 6 "the result box"
if [ -n "$mlo" ]; then
  melody=("MelodieUnten=$(two_decimals "$mlo")" "MelodieOben=$(two_decimals "$mhi")")
else
  # A tempo-only proposal leaves them as they were.
  melody=("MelodieUnten=${KW_INI_DEFAULTS[MelodieUnten]}" "MelodieOben=${KW_INI_DEFAULTS[MelodieOben]}")
fi
kw_expect_ini "Untergrenze=$(two_decimals "$lo")" "Obergrenze=$(two_decimals "$hi")" "${melody[@]}" \
  "Messfenster=${KW_INI_DEFAULTS[Messfenster]}" -- "after Yes"
kw_log "ok: Yes stored the proposal in the file"

# ---- the open settings window follows: its fields show what Yes stored, OK keeps it
comma() { printf '%s' "${1/./,}"; }
kw_expect_fields "$KW_SETTINGS" "Untergrenze=$(comma "$lo")" "Obergrenze=$(comma "$hi")"
[ -z "$mlo" ] || kw_expect_fields "$KW_SETTINGS" "MelodieUnten=$(comma "$mlo")" "MelodieOben=$(comma "$mhi")"
kw_press "$KW_SETTINGS" "$KW_SETTINGS_OK" "the settings window (OK after the calibration)"
kw_expect_ini "Untergrenze=$(two_decimals "$lo")" "Obergrenze=$(two_decimals "$hi")" "${melody[@]}" \
  -- "after OK in the settings window opened during the calibration"
kw_log "ok: the settings window opened during the calibration shows its result and OK keeps it"

kw_alive "during the calibration"
kw_quit
kw_log "ok: calibration by speech in $((SECONDS - t_start)) s from F3 to the end"

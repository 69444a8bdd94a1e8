#!/usr/bin/env bash
# R during a running calibration ends it without a result: the near-white
# progress text leaves the status line at once, the lamps go dark with
# "Bitte sprechen …", speech afterwards is measured as usual (a lamp lights,
# the status line shows no calibration), no result or warning box appears and
# the settings file is not touched.
# usage: test_calibration_reset.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

kw_up
kw_speech_clip "$KW_RUN/speech.wav" 6
kw_settings Untergrenze=3.00 Obergrenze=6.00
kw_ini_keep

kw_launch
kw_frame "$KW_CW" "$KW_CH" melody=1 rate=4.7 last=4.7
u="$(kw_layout_value u)"
kw_wait_capture
t_start=$SECONDS

kw_calibration_start
kw_mic_play "$KW_RUN/speech.wav"
calibrating() { [ "${KW_STATUS_PX[NearWhite]}" -ge 30 ]; }
kw_wait_for_picture 6 reset-calibrating calibrating ||
  kw_fail "the calibration does not show in the status line (${KW_STATUS_PX[NearWhite]} near-white pixels in $KW_PNG)"
kw_mic_heard

# ---- R: the calibration is over, the lamps dark, "Bitte sprechen …"
kw_key r
after_r() {
  local png="$1"
  kw_status "$png"
  [ "${KW_STATUS_PX[NearWhite]}" -le 3 ] ||
    kw_fail "after R the status line still shows near-white text (${KW_STATUS_PX[NearWhite]} pixels in $png)"
  awk -v g="${KW_STATUS_PX[Grey]}" -v e="${KW_STATUS_RIGHT[Grey]}" -v u="$u" 'BEGIN { exit !(g >= 30 && e > 8 * u) }' ||
    kw_fail "after R the status line should read \"Bitte sprechen …\" in grey: ${KW_STATUS_PX[Grey]} grey pixels reaching ${KW_STATUS_RIGHT[Grey]} px (u = $u) in $png"
  kw_check_lamps "$png" -
}
kw_wait_check 3 reset-after-r after_r PNG
kw_log "ok: R ends the calibration, lamps dark, waiting for speech"

# ---- speech afterwards is measured, and no calibration comes back
kw_mic_play "$KW_RUN/speech.wav"
# 4.7 syllables/s lies in the green range 3-6 of the file: the green lamp
# lights once two seconds of speech are in; no near-white calibration text.
measured() {
  kw_status "$1"
  [ "${KW_STATUS_PX[NearWhite]}" -le 3 ] ||
    kw_fail "speech after R shows near-white status text again (${KW_STATUS_PX[NearWhite]} pixels in $1)"
  kw_check_lamps "$1" 1
}
kw_wait_check 6 reset-speech-after measured PNG
kw_mic_wait
kw_no_box_within "$KW_CALIBRATION_RESULT" || kw_fail "a result box appeared after the calibration was reset"
kw_no_box_within Kadenzwacht || kw_fail "a warning box appeared after the calibration was reset"
kw_ini_untouched "a reset calibration"
kw_log "ok: speech after R lights the lamp; no box, the file untouched"

kw_quit
kw_log "ok: reset during a calibration, $((SECONDS - t_start)) s from F3 to the end"

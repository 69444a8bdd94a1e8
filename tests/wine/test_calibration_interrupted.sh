#!/usr/bin/env bash
# A calibration interrupted the ways a talk interrupts it. Paused with the
# space bar, the status line says "Kalibrierung angehalten (Leertaste)" in
# grey, and after resuming the near-white count goes on. The
# result box, appearing by itself while the speaker talks, takes M, T and R
# without effect and space as "Nein": nothing is stored. A second calibration,
# with the settings window open, loses its sound server: within 5 s a box says
# the microphone was lost and nothing was stored, the settings file is
# unchanged; closing the settings window first leaves the main window disabled
# until the box is closed; then the window shows "Mikrofon nicht verfügbar".
# duration: about 50 s
# usage: test_calibration_interrupted.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# From the server's end: 3 s without a buffer, the 0.5 s check period and the
# box's appearance.
readonly LOST_WITHIN_S=5
readonly LOST_TEXT='Das Mikrofon ist während der Kalibrierung ausgefallen; die Kalibrierung wurde abgebrochen.'

shot_status() { KW_PNG="$(kw_screenshot "interrupted-$1")"; kw_status "$KW_PNG"; }  # NAME

# The status box of a screenshot as its own image (PNG OUT), and whether two
# such images differ in more than a few pixels.
status_crop() {
  local x y w h
  read -r x y w h <<<"$(kw_op_rect Status)"
  convert "$1" -crop "$(awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v ox="$KW_CX" -v oy="$KW_CY" \
    'BEGIN { printf "%dx%d+%d+%d", w, h, ox + x, oy + y }')" +repage "$2"
}
images_differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" -gt 100 ]; }

kw_up
fixture="$KW_RUN/calibration.wav"
# 30 s of speech with room for the pause and a late start.
kw_speech_clip "$fixture" 48
kw_settings Untergrenze=3.00 Obergrenze=6.00

kw_launch
kw_wait_capture
t_start=$SECONDS

# The grey extent of the ordinary pause, "Angehalten (Leertaste)".
kw_key space
kw_wait_for_shot 3 interrupted-plain-pause kw_status_shows melody=1 lamp=5 ||
  kw_fail "space did not pause: no \"Angehalten (Leertaste)\" in $KW_PNG"
kw_frame "$KW_CW" "$KW_CH" melody=1
status_crop "$KW_PNG" "$KW_RUN/status-plain-pause.png"
kw_key space
kw_wait_for_shot 3 interrupted-plain-resumed kw_status_shows melody=1 lamp=0 ||
  kw_fail "the second space did not resume: no \"Bitte sprechen …\" in $KW_PNG"
kw_frame "$KW_CW" "$KW_CH" melody=1
kw_ini_keep

# ---- a paused calibration says so
kw_calibration_start
kw_mic_play "$fixture"
progress_shown() { [ "${KW_STATUS_PX[NearWhite]}" -ge 30 ]; }
kw_wait_for_picture 8 interrupted-running progress_shown ||
  kw_fail "the calibration's progress is not shown in near-white (${KW_STATUS_PX[NearWhite]} pixels in $KW_PNG)"
kw_key space
# The paused heading is grey (no longer the near-white "normal sprechen")
# and not the plain pause's "Angehalten (Leertaste)".
paused_heading() {
  status_crop "$KW_PNG" "$KW_RUN/status-paused.png"
  [ "${KW_STATUS_PX[NearWhite]}" -le 3 ] && [ "${KW_STATUS_PX[Grey]}" -ge 300 ] &&
    images_differ "$KW_RUN/status-paused.png" "$KW_RUN/status-plain-pause.png"
}
kw_wait_for_picture 3 interrupted-paused paused_heading ||
  kw_fail "a paused calibration should show its own grey heading: ${KW_STATUS_PX[NearWhite]} near-white and ${KW_STATUS_PX[Grey]} grey pixels in $KW_PNG"
kw_check_lamps "$(kw_screenshot interrupted-paused-lamps)" -
kw_key space
kw_wait_for_picture 3 interrupted-resumed progress_shown ||
  kw_fail "after resuming the calibration's count is not shown again ($KW_PNG)"
kw_log "ok: the paused calibration shows its heading in grey, the count returns after resuming"

# ---- the result box: keys meant for the main window store nothing
box="$(kw_calibration_result 50000)" || kw_fail "no box \"$KW_CALIBRATION_RESULT\" after 30 s of speech"
kw_log "result box after $((SECONDS - t_start)) s"
box_and_file_kept() { kw_wt exists "$box" && kw_ini_same; }
kw_key --delay 200 m t r
kw_stays 1 "M, T or R closed the result box or changed the settings file" box_and_file_kept
kw_key space
kw_wait_gone "$box" "space on the result box"
kw_stays 1 "space on the result box changed the settings file" kw_ini_same
kw_no_boxes "after space on the result box"
kill "$KW_PLAY_PID" 2>/dev/null || true
kw_mic_wait
kw_log "ok: M, T, R and space on the result box stored nothing"

# ---- the sound server ends during a calibration, the settings window open
kw_calibration_start
kw_mic_play "$fixture"
kw_open_settings
kw_wait_capture
t0="$(date +%s%N)"
kw_kill_sound_server
lost="$(kw_box Kadenzwacht $((LOST_WITHIN_S * 1000)))" ||
  kw_fail "no box within $LOST_WITHIN_S s of the sound server's end during a calibration"
lost_ms=$((($(date +%s%N) - t0) / 1000000))
text="$(kw_box_text "$lost")"
grep -qF "$LOST_TEXT" <<<"$text" && grep -qF 'Es wurde nichts gespeichert.' <<<"$text" ||
  kw_fail "the box after the sound server's end says:"$'\n'"$text"
kw_screenshot interrupted-lost-box >/dev/null
kw_ini_untouched "the lost microphone"
# The settings window closes first: the main window stays disabled while its
# own box is open, and only the box's end gives it back.
kw_press "$KW_SETTINGS" "$KW_SETTINGS_CANCEL" "the settings window (Abbrechen)"
kw_stays 0.5 "closing the settings window enabled the main window under its open box" kw_enabled_is "$KW_MAIN" 0
kw_press "$lost" 1 "the box about the lost microphone"
kw_wait_until 2 kw_enabled_is "$KW_MAIN" 1 || kw_fail "the main window stayed disabled after its box closed"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
kw_wait_for_picture 3 interrupted-lost kw_unavailable_shown ||
  kw_fail "after the box: ${KW_STATUS_PX[Red]} red, ${KW_STATUS_PX[Grey]} grey status pixels, $KW_LEVEL_PX level pixels in $KW_PNG, expected \"Mikrofon nicht verfügbar\""
kw_no_box_within "$KW_CALIBRATION_RESULT" 2000 || kw_fail "a result box followed the lost microphone"
kw_ini_untouched "the calibration that lost its microphone"
kw_log "ok: the lost sound server ended the calibration with its box after $lost_ms ms, nothing stored"

kw_alive "after the interrupted calibrations"
kw_quit
kw_log "ok: interrupted calibrations in $((SECONDS - t_start)) s"

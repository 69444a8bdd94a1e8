#!/usr/bin/env bash
# The sound server disappears while the program records speech, and comes back.
# Within a few seconds of the server's end the window shows "Mikrofon nicht
# verfügbar" in red with an empty level bar, and it keeps running and painting
# (a resize is repainted in the same state). When the server comes back while
# speech plays, the program opens the device again by itself: the lamps follow
# the speech within 5 s of the server's return, without a key. A pause by the
# user stops these retries: the server gone and back while paused, nothing
# records until the space bar resumes.
# A device that opens but never delivers a buffer (the server's sink and source
# suspended) shows the same state 3 s after its opening, not at once; once the
# devices wake, choosing "Windows-Standard" in the menu records again. The
# program then ends with exit code 0.
# usage: test_fault_sound_server.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# From the server's end: 3 s without a buffer, the 0.5 s check period, a tick
# and a repaint, plus the time a screenshot takes.
readonly GONE_WITHIN_S=5

# From the server's return: a retry every 2 s, the device's first buffers, a
# few ticks of speech, a repaint and a screenshot.
readonly BACK_WITHIN_S=5

# green_lit: the green lamp of KW_FRAME lit in KW_PNG (every speech rate lies
# in the green range of this test).
green_lit() {
  local pixel
  kw_lamp_look 1 1
  pixel="$(kw_client_pixel "$KW_PNG" "$KW_LOOK_X" "$KW_LOOK_Y")"
  kw_between "$pixel" "$KW_LOOK_FILL" "$KW_LOOK_CENTRE" 24
}

kw_up
fixture="$KW_RUN/speech.wav"
kw_speech_clip "$fixture" 12
kw_settings Untergrenze=1.00 Obergrenze=12.00

kw_launch
hwnd="$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH"

# ---- recording: speech reaches the level bar
kw_mic_play "$fixture"
kw_wait_for_fresh_audio 6 sound-server-before ||
  kw_fail "speech never reached the level bar before the fault ($KW_LEVEL_PX level pixels) in $KW_PNG"
kw_log "ok: recording, level bar filled ($KW_LEVEL_PX pixels)"

# ---- the server goes away
t0="$(date +%s%N)"
kw_kill_sound_server
kw_log "sound server ended; its clients after $((($(date +%s%N) - t0) / 1000000)) ms"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
kw_wait_for_picture "$GONE_WITHIN_S" sound-server-gone kw_unavailable_shown ||
  kw_fail "$GONE_WITHIN_S s after the sound server ended: ${KW_STATUS_PX[Red]} red and ${KW_STATUS_PX[Grey]} grey status pixels, $KW_LEVEL_PX level pixels in $KW_PNG, expected \"Mikrofon nicht verfügbar\""
gone_ms=$(((KW_SHOT_NS - t0) / 1000000))
kw_check_lamps "$KW_PNG" -
kw_log "ok: \"Mikrofon nicht verfügbar\" $gone_ms ms after the sound server ended"

# Still alive and painting: a new size is drawn in the same state.
kw_stays 1 "kadenzwacht.exe ended after the sound server went away" kw_pid_alive "$KW_APP_PID"
kw_set_client "$hwnd" 600 440
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
kw_wait_for_picture 3 sound-server-resized kw_unavailable_shown ||
  kw_fail "after a resize without sound server: ${KW_STATUS_PX[Red]} red, ${KW_STATUS_PX[Grey]} grey, $KW_LEVEL_PX level pixels in $KW_PNG"
kw_check_lamps "$KW_PNG" -
kw_log "ok: repainted at 600 x 440 in the microphone state"

# ---- the server comes back while speech plays: the lamps follow by themselves
kw_start_pulse
kw_mic_play "$fixture"
t_back="$(date +%s%N)"
kw_frame "$KW_CW" "$KW_CH"
kw_wait_for_picture "$BACK_WITHIN_S" sound-server-back green_lit ||
  kw_fail "$BACK_WITHIN_S s after the sound server's return the lamps do not follow the speech (green lamp dark, $KW_LEVEL_PX level pixels in $KW_PNG)"
back_ms=$(((KW_SHOT_NS - t_back) / 1000000))
kw_log "ok: recording again $back_ms ms after the sound server's return, without a key"

# ---- paused by the user: no retries while the pause lasts
kw_kill_sound_server
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
kw_wait_for_picture "$GONE_WITHIN_S" sound-server-gone-again kw_unavailable_shown ||
  kw_fail "the sound server ended a second time: no \"Mikrofon nicht verfügbar\" in $KW_PNG"
kw_focus "$hwnd"
kw_key space
kw_start_pulse
kw_mic_play "$fixture"
# Shot after shot: the microphone state holds all through two retry periods and more.
still_unavailable() { KW_PNG="$(kw_screenshot "$1")"; kw_read_picture "$KW_PNG"; kw_unavailable_shown; }
kw_stays 4.5 "paused, yet the device was opened again: \"Mikrofon nicht verfügbar\" went from the screen" \
  still_unavailable sound-server-back-paused
kw_focus "$hwnd"
kw_key space
kw_frame "$KW_CW" "$KW_CH"
kw_wait_for_fresh_audio 8 sound-server-resumed ||
  kw_fail "after the pause the space bar opens no device: $KW_LEVEL_PX level pixels in $KW_PNG"
kw_log "ok: no retries while paused; the space bar resumes the recording"

# ---- a device that opens but never delivers (the sound server's devices
# suspended): the silence counts from the opening, not from a first buffer
pactl suspend-sink kw_sink 1
pactl suspend-source kw_mic 1
kw_key space
kw_wait_for_shot 3 sound-server-suspend-paused kw_status_shows lamp=5 ||
  kw_fail "space did not pause before the devices were suspended ($KW_PNG)"
kw_key space
t1="$(date +%s%N)"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
not_yet_unavailable() { ! still_unavailable "$1"; }
kw_stays 1.5 "within 1.5 s of opening a silent device the microphone state shows already: the open failed?" \
  not_yet_unavailable sound-server-suspended-early
kw_wait_for_picture "$GONE_WITHIN_S" sound-server-suspended kw_unavailable_shown ||
  kw_fail "a device that delivers nothing: no microphone state within $GONE_WITHIN_S s of opening (${KW_STATUS_PX[Red]} red, $KW_LEVEL_PX level pixels in $KW_PNG)"
silent_ms=$(((KW_SHOT_NS - t1) / 1000000))
kw_check_lamps "$KW_PNG" -
kw_log "ok: a device that delivers nothing shows the microphone state $silent_ms ms after opening"
# The other retry: a device choice, "Windows-Standard" (the first entry of the
# microphone submenu, the menu's first entry).
pactl suspend-source kw_mic 0
pactl suspend-sink kw_sink 0
kw_focus "$hwnd"
kw_menu_choose Mikrofon Windows-Standard
kw_mic_play "$fixture"
kw_frame "$KW_CW" "$KW_CH"
kw_wait_for_fresh_audio 8 sound-server-unsuspended ||
  kw_fail "after the devices woke and \"Windows-Standard\" was chosen no sound arrives: $KW_LEVEL_PX level pixels in $KW_PNG"
kw_log "ok: records again after the devices woke and a device choice"

kw_alive "after the sound server came back"
kw_quit
kw_log "ok: sound server gone (microphone state after $gone_ms ms) and back (recording after $back_ms ms), no retries while paused, silent device ($silent_ms ms), exit code 0"

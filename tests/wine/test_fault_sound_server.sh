#!/usr/bin/env bash
# The sound server disappears while the program records speech, and comes back.
# Within a few seconds of the server's end the window shows "Mikrofon nicht
# verfügbar" in red with an empty level bar, and it keeps running and painting
# (a resize is repainted in the same state). After the server has been started
# again with the same configuration, the space bar twice opens the device
# afresh: speech played afterwards fills the level bar and the red text is gone.
# A device that opens but never delivers a buffer (the server's sink and source
# suspended) shows the same state 3 s after its opening, not at once; once the
# devices wake, choosing "Windows-Standard" in the menu records again. The
# program then ends with exit code 0.
# usage: test_fault_sound_server.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# From the server's end: 3 s without a buffer, the 0.5 s check period, a tick
# and a repaint, plus the time a screenshot takes.
readonly GONE_WITHIN_S=5

kw_up
fixture="$KW_RUN/speech.wav"
kw_speech_clip "$fixture" 12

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
sleep 1
kw_alive "after the sound server went away"
kw_set_client "$hwnd" 600 440
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
kw_wait_for_picture 3 sound-server-resized kw_unavailable_shown ||
  kw_fail "after a resize without sound server: ${KW_STATUS_PX[Red]} red, ${KW_STATUS_PX[Grey]} grey, $KW_LEVEL_PX level pixels in $KW_PNG"
kw_check_lamps "$KW_PNG" -
kw_log "ok: repainted at 600 x 440 in the microphone state"

# ---- the server comes back; nothing changes until the user retries
kw_start_pulse
sleep 1.5
KW_PNG="$(kw_screenshot sound-server-back)"
kw_read_picture "$KW_PNG"
kw_unavailable_shown || kw_fail "the microphone state should stay until a retry: ${KW_STATUS_PX[Red]} red, $KW_LEVEL_PX level pixels in $KW_PNG"

# ---- space twice: pause (the microphone state still ranks first), resume = open again
kw_focus "$hwnd"
kw_key space
sleep 0.5
kw_key space
kw_mic_play "$fixture"
kw_frame "$KW_CW" "$KW_CH"
kw_wait_for_fresh_audio 8 sound-server-resumed ||
  kw_fail "after the server's return and space twice no sound arrives: $KW_LEVEL_PX level pixels in $KW_PNG"
kw_log "ok: space twice opened the microphone again, level bar filled ($KW_LEVEL_PX pixels)"

# ---- a device that opens but never delivers (the sound server's devices
# suspended): the silence counts from the opening, not from a first buffer
pactl suspend-sink kw_sink 1
pactl suspend-source kw_mic 1
kw_key space
sleep 0.5
kw_key space
t1="$(date +%s%N)"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
sleep 1.5
KW_PNG="$(kw_screenshot sound-server-suspended-early)"
kw_read_picture "$KW_PNG"
! kw_unavailable_shown || kw_fail "1.5 s after opening a silent device the microphone state shows already: the open failed? ($KW_PNG)"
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
kw_open_menu >/dev/null
kw_key Down Right
sleep 0.3
kw_key Return
kw_mic_play "$fixture"
kw_frame "$KW_CW" "$KW_CH"
kw_wait_for_fresh_audio 8 sound-server-unsuspended ||
  kw_fail "after the devices woke and \"Windows-Standard\" was chosen no sound arrives: $KW_LEVEL_PX level pixels in $KW_PNG"
kw_log "ok: records again after the devices woke and a device choice"

kw_alive "after the sound server came back"
kw_quit
kw_log "ok: sound server gone and back (microphone state after $gone_ms ms), silent device ($silent_ms ms), retries by space twice and by a device choice, exit code 0"

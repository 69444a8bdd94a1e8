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
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/kit.sh"
kw_take_args "$@"

readonly TEXT="Guten Morgen, liebe Kolleginnen und Kollegen. Heute möchte ich Ihnen zeigen, wie wir die Ergebnisse \
des letzten Jahres verbessern können, und danach sprechen wir über die Planung für das kommende Jahr."
# From the server's end: 3 s without a buffer, the 0.5 s check period, a tick
# and a repaint, plus the time a screenshot takes.
readonly GONE_WITHIN_S=5
RED="$(kw_hex_rgb e84142)"
GREY="$(kw_hex_rgb 8c9098)"
LEVEL="$(kw_hex_rgb 78a0dc)"

key() { xdotool key --clearmodifiers "$@"; }

# The PID the harness recorded for a helper started under NAME (kw_start_bg).
helper_pid() { awk -v n="$1" '$2 == n { p = $1 } END { if (p == "") exit 1; print p }' "$KW_RUN/pids"; }

# Removes a helper that has ended (and been waited for) from the harness's
# records, so that kw_down and the orphan reaper never signal its PID, which
# the system may meanwhile have given to another process.
forget_helper() {
  local pid="$1" p keep=()
  for p in "${KW_PIDS[@]}"; do [ "$p" = "$pid" ] || keep+=("$p"); done
  KW_PIDS=("${keep[@]}")
  sed -i "/^$pid /d" "$KW_RUN/pids"
}

my_child() { [ "$(ps -o ppid= -p "$1" 2>/dev/null | tr -d ' ')" = "$$" ]; }
not_my_child() { ! my_child "$1"; }

# Ends the harness's sound server abruptly (SIGKILL, as in a crash), waits for
# it, and lets its clients (the keep-alive stream, a player) end with it.
kill_sound_server() {
  local server p
  server="$(helper_pid pulseaudio)" || kw_die "no sound server recorded"
  kill -9 "$server"
  wait "$server" 2>/dev/null || true
  forget_helper "$server"
  for p in $(awk '$2 == "pacat" || $2 == "paplay" { print $1 }' "$KW_RUN/pids"); do
    # They lose their connection and end on their own; insist if one does not.
    # A player that ended earlier may have left its PID to another process.
    if my_child "$p"; then
      kw_wait_until 3 not_my_child "$p" || kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
    forget_helper "$p"
  done
}

# scan PNG: sets RED_PX (red status pixels), GREY_PX (grey status pixels) and
# FILL_PX (filled level bar pixels) for the frame in KW_FRAME.
scan() {
  local status
  status="$(kw_role_scan "$1" Status 30 "$RED" "$GREY")"
  RED_PX="$(sed -n 1p <<<"$status" | cut -d' ' -f1)"
  GREY_PX="$(sed -n 2p <<<"$status" | cut -d' ' -f1)"
  FILL_PX="$(kw_role_scan "$1" LevelTrack 20 "$LEVEL" | head -n 1 | cut -d' ' -f1)"
}
# The microphone state: red status text, all lamps dark (checked by the
# caller), no grey text and nothing in the level bar.
shows_unavailable() { [ "$RED_PX" -ge 30 ] && [ "$GREY_PX" -le 3 ] && [ "$FILL_PX" -eq 0 ]; }

# wait_for_picture SECONDS NAME PREDICATE: screenshots until PREDICATE holds;
# png is the last screenshot and shot_ns its time, non-zero on time-out.
wait_for_picture() {
  local end=$(($(date +%s%N) + $1 * 1000000000))
  while :; do
    shot_ns="$(date +%s%N)"
    png="$(kw_screenshot "$2")"
    scan "$png"
    if "$3"; then return 0; fi
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# wait_for_fresh_audio SECONDS NAME: screenshots until the level bar has shown
# two different non-empty fills: sound is arriving. (A device that delivers
# nothing leaves the last level standing, and speech is never that steady.)
wait_for_fresh_audio() {
  local end=$(($(date +%s%N) + $1 * 1000000000)) last=""
  while :; do
    png="$(kw_screenshot "$2")"
    scan "$png"
    if [ "$FILL_PX" -gt 0 ]; then
      [ -n "$last" ] && [ "$FILL_PX" != "$last" ] && return 0
      last="$FILL_PX"
    fi
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.2
  done
}

kw_up
fixture="$KW_RUN/speech.wav"
kw_speech "$fixture" 150 "$TEXT"

kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window"
kw_wt foreground "$hwnd" >/dev/null || true
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH"

# ---- recording: speech reaches the level bar
kw_mic_play "$fixture"
wait_for_fresh_audio 6 sound-server-before ||
  kw_fail "speech never reached the level bar before the fault ($FILL_PX level pixels) in $png"
kw_log "ok: recording, level bar filled ($FILL_PX pixels)"

# ---- the server goes away
t0="$(date +%s%N)"
kill_sound_server
kw_log "sound server ended; its clients after $((($(date +%s%N) - t0) / 1000000)) ms"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
wait_for_picture "$GONE_WITHIN_S" sound-server-gone shows_unavailable ||
  kw_fail "$GONE_WITHIN_S s after the sound server ended: $RED_PX red and $GREY_PX grey status pixels, $FILL_PX level pixels in $png, expected \"Mikrofon nicht verfügbar\""
gone_ms=$(((shot_ns - t0) / 1000000))
kw_check_lamps "$png" -
kw_log "ok: \"Mikrofon nicht verfügbar\" $gone_ms ms after the sound server ended"

# Still alive and painting: a new size is drawn in the same state.
sleep 1
kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended after the sound server went away"
kw_set_client "$hwnd" 600 440
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
wait_for_picture 3 sound-server-resized shows_unavailable ||
  kw_fail "after a resize without sound server: $RED_PX red, $GREY_PX grey, $FILL_PX level pixels in $png"
kw_check_lamps "$png" -
kw_log "ok: repainted at 600 x 440 in the microphone state"

# ---- the server comes back; nothing changes until the user retries
kw_start_pulse
sleep 1.5
png="$(kw_screenshot sound-server-back)"
scan "$png"
shows_unavailable || kw_fail "the microphone state should stay until a retry: $RED_PX red, $FILL_PX level pixels in $png"

# ---- space twice: pause (the microphone state still ranks first), resume = open again
kw_wt foreground "$hwnd" >/dev/null || true
key space
sleep 0.5
key space
kw_mic_play "$fixture"
kw_frame "$KW_CW" "$KW_CH"
wait_for_fresh_audio 8 sound-server-resumed ||
  kw_fail "after the server's return and space twice no sound arrives: $FILL_PX level pixels in $png"
kw_log "ok: space twice opened the microphone again, level bar filled ($FILL_PX pixels)"

# ---- a device that opens but never delivers (the sound server's devices
# suspended): the silence counts from the opening, not from a first buffer
pactl suspend-sink kw_sink 1
pactl suspend-source kw_mic 1
key space
sleep 0.5
key space
t1="$(date +%s%N)"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
sleep 1.5
png="$(kw_screenshot sound-server-suspended-early)"
scan "$png"
! shows_unavailable || kw_fail "1.5 s after opening a silent device the microphone state shows already: the open failed? ($png)"
wait_for_picture "$GONE_WITHIN_S" sound-server-suspended shows_unavailable ||
  kw_fail "a device that delivers nothing: no microphone state within $GONE_WITHIN_S s of opening ($RED_PX red, $FILL_PX level pixels in $png)"
silent_ms=$(((shot_ns - t1) / 1000000))
kw_check_lamps "$png" -
kw_log "ok: a device that delivers nothing shows the microphone state $silent_ms ms after opening"
# The other retry: a device choice, "Windows-Standard" (the first entry of the
# microphone submenu, the menu's first entry).
pactl suspend-source kw_mic 0
pactl suspend-sink kw_sink 0
kw_wt foreground "$hwnd" >/dev/null || true
key shift+F10
kw_wt find '#32768' '*' 3000 >/dev/null || kw_fail "Shift+F10 opened no menu"
key Down Right
sleep 0.3
key Return
kw_mic_play "$fixture"
kw_frame "$KW_CW" "$KW_CH"
wait_for_fresh_audio 8 sound-server-unsuspended ||
  kw_fail "after the devices woke and \"Windows-Standard\" was chosen no sound arrives: $FILL_PX level pixels in $png"
kw_log "ok: records again after the devices woke and a device choice"

kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended after the sound server came back"
kw_stop_app "$hwnd"
kw_log "ok: sound server gone and back (microphone state after $gone_ms ms), silent device ($silent_ms ms), retries by space twice and by a device choice, exit code 0"

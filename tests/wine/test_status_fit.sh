#!/usr/bin/env bash
# Every status text stays in its box, whole, at the default size, at twice
# that and at the smallest sizes of the wide and the tall window that still
# show text: waiting, paused by the space bar, the calibration at 0 s, too
# slow, good and too fast while German speech plays, the pause after it, and
# "Mikrofon nicht verfügbar" once the sound server is gone. No pixel of the
# text's colour lies right of its box or where a second line would go, and its
# ink reaches to the end of its last word. (The calibration at 29 s:
# test_status_fit_calibration.sh.)
# duration: about 90 s
# usage: test_status_fit.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/status_fit.sh"

# The status line shows that colour (KW_STATUS_PX from kw_status).
shows_yellow() { [ "${KW_STATUS_PX[Yellow]}" -ge 30 ]; }
shows_green() { [ "${KW_STATUS_PX[Green]}" -ge 30 ]; }
shows_red() { [ "${KW_STATUS_PX[Red]}" -ge 30 ]; }
# "Pause" is short: grey ink that ends within 6 text units.
shows_pause() {
  [ "${KW_STATUS_PX[Grey]}" -ge 30 ] &&
    awk -v e="${KW_STATUS_RIGHT[Grey]}" -v u="$(kw_layout_value u)" 'BEGIN { exit !(e > 0 && e < 6 * u) }'
}

# speak_until BOUNDS... -- PREDICATE NAME OPTIONS...: starts the program with
# those settings, plays speech until the status shows PREDICATE, then checks
# the status at every size against the frame of OPTIONS.
speak_until() {
  local settings=() predicate name
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  predicate="$2" name="$3"
  shift 3
  kw_settings "${settings[@]}"
  kw_launch
  kw_frame "$KW_CW" "$KW_CH"
  kw_wait_capture
  kw_mic_play "$KW_RUN/speech.wav"
  kw_wait_for_picture 12 "status-wait-$name" "$predicate" || kw_fail "the status never showed $name"
  status_at_all_sizes "$name" "$@"
}

kw_up
status_sizes
kw_speech_clip "$KW_RUN/speech.wav" 14

# ---- without speech: waiting, stopped, the calibration at 0 s
kw_settings
kw_launch
status_at_all_sizes waiting lamp=0
kw_key space
status_at_all_sizes stopped lamp=5 stopped=1
kw_key space
kw_calibration_start
status_at_all_sizes calibration-0 lamp=0 calib=0
kw_quit

# ---- speech: too slow, good, too fast, and the pause after it
speak_until Untergrenze=9.00 Obergrenze=12.00 Messfenster=20.00 -- shows_yellow slow lamp=1 rate=4
kw_mic_wait
kw_frame "$KW_CW" "$KW_CH" lamp=4 last=4
kw_wait_for_picture 8 status-wait-pause shows_pause || kw_fail "no \"Pause\" after the speech"
status_at_all_sizes pause lamp=4 last=4
kw_quit
speak_until Untergrenze=2.00 Obergrenze=9.00 -- shows_green good lamp=2 rate=4
kill "$KW_PLAY_PID" 2>/dev/null || true
kw_quit
speak_until Untergrenze=1.00 Obergrenze=1.50 -- shows_red fast lamp=3 rate=4

# ---- the sound server gone: "Mikrofon nicht verfügbar"
kw_kill_sound_server
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0 last=4
kw_wait_for_picture 10 status-wait-unavailable kw_unavailable_shown || kw_fail "no \"Mikrofon nicht verfügbar\""
status_at_all_sizes unavailable lamp=6 open=0 last=4
kw_quit

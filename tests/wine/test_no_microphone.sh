#!/usr/bin/env bash
# No sound server and Wine's audio drivers switched off: opening the wave input
# fails. The window still opens, shows "Mikrofon nicht verfügbar" in red with
# all lamps dark and an empty level bar, keeps running, and ends cleanly.
# usage: test_no_microphone.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

KW_AUDIO=none kw_up
kw_launch "without a microphone"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
# Long enough for many ticks and repaints, and for a crash in any of them.
kw_stays 3 "kadenzwacht.exe ended without a microphone" kw_pid_alive "$KW_APP_PID"
png="$(kw_screenshot no-microphone)"

kw_check_lamps "$png" -
kw_read_picture "$png"
# Red status text with all lamps dark: of all states only this one (too fast lights the red lamp).
kw_unavailable_shown ||
  kw_fail "status line: ${KW_STATUS_PX[Red]} red and ${KW_STATUS_PX[Grey]} grey pixels, $KW_LEVEL_PX level pixels in $png, expected red text and an empty level bar"

kw_quit
kw_log "ok: \"Mikrofon nicht verfügbar\" in red, program alive after 3 s, exit code 0"

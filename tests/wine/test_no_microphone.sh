#!/usr/bin/env bash
# No sound server and Wine's audio drivers switched off: opening the wave input
# fails. The window still opens, shows "Mikrofon nicht verfügbar" in red with
# all lamps dark and an empty level bar, keeps running, and ends cleanly.
# usage: test_no_microphone.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/harness.sh"
kw_take_args "$@"

KW_AUDIO=none kw_up
kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window without a microphone"
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" lamp=6 open=0
# Long enough for many ticks and repaints, and for a crash in any of them.
sleep 3
kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended without a microphone"
png="$(kw_screenshot no-microphone)"

kw_check_lamps "$png" -
scan="$(kw_role_scan "$png" Status 30 "$(kw_hex_rgb e84142)" "$(kw_hex_rgb 8c9098)")"
red="$(sed -n 1p <<<"$scan" | cut -d' ' -f1)"
grey="$(sed -n 2p <<<"$scan" | cut -d' ' -f1)"
# Red status text with all lamps dark: of all states only this one (too fast lights the red lamp).
[ "$red" -ge 30 ] && [ "$grey" -le 3 ] || kw_fail "status line: $red red and $grey grey pixels in $png, expected red text"
fill="$(kw_role_scan "$png" LevelTrack 20 "$(kw_hex_rgb 78a0dc)" | head -n 1 | cut -d' ' -f1)"
[ "$fill" -eq 0 ] || kw_fail "the level bar shows $fill filled pixels with no device open"

kw_stop_app "$hwnd"
kw_log "ok: \"Mikrofon nicht verfügbar\" in red, program alive after 3 s, exit code 0"

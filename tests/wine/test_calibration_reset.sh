#!/usr/bin/env bash
# R during a running calibration ends it without a result: the near-white
# progress text leaves the status line at once, the lamps go dark with
# "Bitte sprechen …", speech afterwards is measured as usual (a lamp lights,
# the status line shows no calibration), no result or warning box appears and
# the settings file is not touched.
# usage: test_calibration_reset.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/harness.sh"
kw_take_args "$@"

readonly TEXT="Guten Morgen, liebe Kolleginnen und Kollegen. Heute möchte ich Ihnen zeigen, wie wir die Ergebnisse \
des letzten Jahres verbessern können."
readonly WPM=150 SPEECH_SECONDS=6

key() { xdotool key --clearmodifiers "$@"; }
window_gone() { ! kw_wt exists "$1"; }

# status_counts PNG: "near-white grey grey-extent" in the status band.
status_counts() {
  local scan
  scan="$(kw_role_scan "$1" Status 30 "$(kw_hex_rgb ebecf0)" "$(kw_hex_rgb 8c9098)")"
  printf '%s %s' "$(sed -n 1p <<<"$scan" | cut -d' ' -f1)" "$(sed -n 2p <<<"$scan")"
}

no_box() {  # TITLE: no message box of that title shows up within a second
  ! kw_wt find '#32770' "$1" 1000 >/dev/null
}

kw_up
kw_speech "$KW_RUN/full.wav" "$WPM" "$TEXT"
sox "$KW_RUN/full.wav" "$KW_RUN/speech.wav" trim 0 "$SPEECH_SECONDS"
kw_ini_write '[Ampel]' 'Untergrenze=3.00' 'Obergrenze=6.00' 'Messfenster=10.00' 'Vordergrund=1.00' \
  'MelodieUnten=2.00' 'MelodieOben=5.00' 'MelodieAnzeigen=1.00' 'Mikrofon=' 'X=0.00' 'Y=0.00' 'B=0.00' 'H=0.00'
cp "$(kw_ini_path)" "$KW_RUN/ini-before"

kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window"
kw_wt foreground "$hwnd" >/dev/null || true
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" melody=1 rate=4.7 last=4.7
u="$(kw_layout_value u)"
sleep 1.5  # the capture's first buffers
t_start=$SECONDS

key F3
prompt="$(kw_wt find '#32770' Kalibrieren 5000)" || kw_fail "F3 showed no box titled \"Kalibrieren\""
kw_wt click "$prompt" 1 >/dev/null || kw_fail "no OK button in the calibration prompt"
kw_wait_until 3 window_gone "$prompt" || kw_fail "the calibration prompt did not close on OK"
kw_mic_play "$KW_RUN/speech.wav"
sleep 4
png="$(kw_screenshot reset-calibrating)"
read -r white _ _ <<<"$(status_counts "$png")"
[ "$white" -ge 30 ] || kw_fail "the calibration does not show in the status line ($white near-white pixels in $png)"
wait "$KW_PLAY_PID" 2>/dev/null || true
sleep 0.5

# ---- R: the calibration is over, the lamps dark, "Bitte sprechen …"
key r
sleep 0.6
png="$(kw_screenshot reset-after-r)"
read -r white grey extent <<<"$(status_counts "$png")"
[ "$white" -le 3 ] || kw_fail "after R the status line still shows near-white text ($white pixels in $png)"
awk -v g="$grey" -v e="$extent" -v u="$u" 'BEGIN { exit !(g >= 30 && e > 8 * u) }' ||
  kw_fail "after R the status line should read \"Bitte sprechen …\" in grey: $grey grey pixels reaching $extent px (u = $u) in $png"
kw_check_lamps "$png" -
kw_log "ok: R ends the calibration, lamps dark, waiting for speech"

# ---- speech afterwards is measured, and no calibration comes back
kw_mic_play "$KW_RUN/speech.wav"
sleep 4.5
png="$(kw_screenshot reset-speech-after)"
read -r white _ _ <<<"$(status_counts "$png")"
[ "$white" -le 3 ] || kw_fail "speech after R shows near-white status text again ($white pixels in $png)"
# 4.7 syllables/s lies in the green range 3-6 of the file.
kw_check_lamps "$png" 1
wait "$KW_PLAY_PID" 2>/dev/null || true
no_box 'Kalibrierung abgeschlossen' || kw_fail "a result box appeared after the calibration was reset"
no_box Kadenzwacht || kw_fail "a warning box appeared after the calibration was reset"
cmp -s "$(kw_ini_path)" "$KW_RUN/ini-before" ||
  kw_fail "the settings file changed after a reset calibration:"$'\n'"$(kw_ini_text)"
kw_log "ok: speech after R lights the lamp; no box, the file untouched"

kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended during the test"
kw_stop_app "$hwnd"
kw_log "ok: reset during a calibration, $((SECONDS - t_start)) s from F3 to the end"

#!/usr/bin/env bash
# A whole calibration driven by speech: F3 shows the prompt "Kalibrieren", OK
# starts it, German speech from espeak-ng goes into the virtual microphone;
# meanwhile the status line shows the near-white calibration progress while the
# lamp goes on working. After 30 s of speech the box "Kalibrierung
# abgeschlossen" proposes bounds that match what the analyser proposes for the
# same recording, and Yes writes exactly the box's numbers into the file.
# usage: test_calibration_speech.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/harness.sh"
kw_take_args "$@"

readonly TEXT="Guten Morgen, liebe Kolleginnen und Kollegen. Heute möchte ich Ihnen zeigen, wie wir die Ergebnisse \
des letzten Jahres verbessern können. Zuerst sprechen wir über die Planung, danach über die Umsetzung und am Ende \
über die offenen Fragen aus der Runde."
readonly WPM=150
# espeak-ng barely pauses at this rate: about 31 s of the recording hold the
# 30 s of speech; three rounds of the text (48 s) leave room for a late start.
readonly ROUNDS=3
# The capture starts at OK, the player a moment later, and the sound server's
# buffers add 0.1-0.6 s: the program's calibration window is not the
# analyser's to the frame. The tempo and melody proposals are rounded to
# tenths, so a rate a hair away can land one tenth off; more than this is a
# real difference.
readonly TOLERANCE=0.2
readonly NEAR_WHITE=ebecf0

key() { xdotool key --clearmodifiers "$@"; }
window_gone() { ! kw_wt exists "$1"; }
find_box() { kw_wt find '#32770' "$1" "${2:-5000}"; }


# The analyser's proposal for the whole recording: sets A_LO A_HI and, when it
# measured the melody, A_MLO A_MHI (empty otherwise).
analyser_proposal() {
  local analyser line
  A_MLO="" A_MHI=""
  if analyser="$(kw_find_analyser)"; then
    "$analyser" --kalibrieren 0 --antwort ja "$1" >/dev/null 2>"$KW_RUN/analyser.txt" ||
      kw_fail "the analyser failed on $1"
    cp "$KW_RUN/analyser.txt" "$KW_ARTEFACTS/calibration-analyser.txt"
    line="$(grep '^Vorschlag: ' "$KW_RUN/analyser.txt")" || kw_fail "the analyser proposed nothing:"$'\n'"$(cat "$KW_RUN/analyser.txt")"
    A_LO="$(sed -n 's/.* Untergrenze=\([^ ]*\).*/\1/p' <<<"$line")"
    A_HI="$(sed -n 's/.* Obergrenze=\([^ ]*\).*/\1/p' <<<"$line")"
    A_MLO="$(sed -n 's/.* MelodieUnten=\([^ ]*\).*/\1/p' <<<"$line")"
    A_MHI="$(sed -n 's/.* MelodieOben=\([^ ]*\).*/\1/p' <<<"$line")"
  else
    # TODO: no analyser built (KW_ANALYSE unset, no build/native): the
    # proposal kadenzwacht-analyse made once for this fixture.
    kw_log "TODO: kadenzwacht-analyse not found; using the observed proposal"
    A_LO=4.0 A_HI=5.4 A_MLO=1.1 A_MHI=2.6
  fi
  kw_log "analyser proposes tempo $A_LO – $A_HI, melody ${A_MLO:-none} – ${A_MHI:-none}"
}

# close_to A B: |A - B| within the tolerance.
close_to() { awk -v a="$1" -v b="$2" -v t="$TOLERANCE" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t + 1e-9) }'; }

# The text of the box's message (Static 65535, its lines as the dump prints them).
box_text() { kw_wt dump "$1" | awk -F'\t' '$1 == 65535 && $2 == "Static" { print $3; on = 1; next } /^[0-9-]+\t/ { on = 0 } on'; }

# range_after TEXT LABEL: "A B" from "LABEL A bis B", decimal commas made points.
range_after() {
  grep -o "$2 [0-9]*,[0-9] bis [0-9]*,[0-9]" <<<"$1" | head -n 1 | sed "s/^$2 //; s/ bis / /; s/,/./g"
}

two_decimals() { awk -v v="$1" 'BEGIN { printf "%.2f", v }'; }

kw_up
fixture="$KW_RUN/calibration.wav"
kw_speech "$KW_RUN/round.wav" "$WPM" "$TEXT"
sox "$KW_RUN/round.wav" "$fixture" repeat $((ROUNDS - 1))
analyser_proposal "$fixture"
# Bounds far from the proposal, so that a write of any of them shows.
kw_ini_write '[Ampel]' 'Untergrenze=3.00' 'Obergrenze=6.00' 'Messfenster=10.00' 'Vordergrund=1.00' \
  'MelodieUnten=2.00' 'MelodieOben=5.00' 'MelodieAnzeigen=1.00' 'Mikrofon=' 'X=0.00' 'Y=0.00' 'B=0.00' 'H=0.00'

kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window"
kw_wt foreground "$hwnd" >/dev/null || true
kw_client "$hwnd"
kw_frame "$KW_CW" "$KW_CH" melody=1 rate=4.7 last=4.7
sleep 1.5  # the capture's first buffers

t_start=$SECONDS
key F3
prompt="$(find_box Kalibrieren)" || kw_fail "F3 showed no box titled \"Kalibrieren\""
kw_wt click "$prompt" 1 >/dev/null || kw_fail "no OK button in the calibration prompt"
kw_wait_until 3 window_gone "$prompt" || kw_fail "the calibration prompt did not close on OK"
kw_mic_play "$fixture"
t_play=$SECONDS

# ---- during the calibration: the progress text in near-white, the lamp lit
sleep 12
png="$(kw_screenshot calibration-running)"
# Grey is not asked for: the antialiased edges of near-white text pass for it.
read -r white yellow green red <<<"$(kw_role_scan "$png" Status 30 "$(kw_hex_rgb "$NEAR_WHITE")" \
  "$(kw_hex_rgb f5be14)" "$(kw_hex_rgb 2ecc71)" "$(kw_hex_rgb e84142)" | head -n 4 | cut -d' ' -f1 | tr '\n' ' ')"
[ "$white" -ge 30 ] && [ $((yellow + green + red)) -le 3 ] ||
  kw_fail "while calibrating the status line should be near-white text: $white near-white, $yellow/$green/$red yellow/green/red pixels in $png"
# 4.7 syllables/s lies in the file's green range 3-6: the lamp keeps working.
kw_check_lamps "$png" 1
kw_log "ok: the status line shows the calibration, the lamp stays green"

# ---- the result box after 30 s of speech
box="$(find_box 'Kalibrierung abgeschlossen' 40000)" || kw_fail "no box \"Kalibrierung abgeschlossen\" within 40 s of speech"
kw_log "result box after $((SECONDS - t_play)) s of playback"
# The ticks go on under the box while the speech goes on: the calibration has
# ended, so no second result box may stack up on the first.
sleep 2
[ "$(kw_wt count '#32770')" = 1 ] || kw_fail "$(kw_wt count '#32770') boxes open after the calibration ended, expected the one result box"
kill "$KW_PLAY_PID" 2>/dev/null || true
kw_screenshot calibration-result >/dev/null
text="$(box_text "$box")"
kw_log "box text:"$'\n'"$text"
[[ "$text" == "Gemessenes Normaltempo: "* ]] || kw_fail "the result text does not start with the measured tempo:"$'\n'"$text"
grep -q 'Vorschlag' <<<"$text" || kw_fail "the result text holds no proposal:"$'\n'"$text"
[[ "$text" == *"Übernehmen?" ]] || kw_fail "the result text does not end with the question:"$'\n'"$text"

if grep -q 'Vorschlag „lebendig“' <<<"$text"; then
  read -r lo hi <<<"$(range_after "$text" 'Vorschlag grüner Bereich:')"
  read -r mlo mhi <<<"$(range_after "$text" 'Vorschlag „lebendig“:')"
  [ -n "$mlo" ] && [ -n "$mhi" ] || kw_fail "no melody range readable in:"$'\n'"$text"
else
  read -r lo hi <<<"$(range_after "$text" 'Vorschlag für den grünen Bereich:')"
  mlo="" mhi=""
fi
[ -n "${lo:-}" ] && [ -n "${hi:-}" ] || kw_fail "no tempo range readable in:"$'\n'"$text"

close_to "$lo" "$A_LO" && close_to "$hi" "$A_HI" ||
  kw_fail "the box proposes $lo – $hi syllables/s, the analyser $A_LO – $A_HI (tolerance $TOLERANCE)"
if [ -n "$A_MLO" ]; then
  [ -n "$mlo" ] || kw_fail "the analyser measured the melody, the box proposes no melody range:"$'\n'"$text"
  close_to "$mlo" "$A_MLO" && close_to "$mhi" "$A_MHI" ||
    kw_fail "the box proposes a lively range $mlo – $mhi, the analyser $A_MLO – $A_MHI (tolerance $TOLERANCE)"
fi
kw_log "ok: the box proposes $lo – $hi (melody ${mlo:-none} – ${mhi:-none}), as the analyser does"

# ---- Yes stores the box's numbers
kw_wt click "$box" 6 >/dev/null || kw_fail "no Yes button (id 6) in the result box"
kw_wait_until 3 window_gone "$box" || kw_fail "the result box did not close on Yes"
ini_has_proposal() {
  [ "$(kw_ini_get Untergrenze)" = "$(two_decimals "$lo")" ] && [ "$(kw_ini_get Obergrenze)" = "$(two_decimals "$hi")" ]
}
kw_wait_until 3 ini_has_proposal ||
  kw_fail "after Yes the file holds Untergrenze=$(kw_ini_get Untergrenze) Obergrenze=$(kw_ini_get Obergrenze), expected $(two_decimals "$lo") and $(two_decimals "$hi")"
if [ -n "$mlo" ]; then
  expected_melody="$(two_decimals "$mlo") $(two_decimals "$mhi")"
else
  expected_melody="2.00 5.00"  # a tempo-only proposal leaves them alone
fi
[ "$(kw_ini_get MelodieUnten) $(kw_ini_get MelodieOben)" = "$expected_melody" ] ||
  kw_fail "after Yes the file holds MelodieUnten=$(kw_ini_get MelodieUnten) MelodieOben=$(kw_ini_get MelodieOben), expected $expected_melody"
[ "$(kw_ini_get Messfenster)" = 10.00 ] || kw_fail "the calibration changed Messfenster to $(kw_ini_get Messfenster)"
kw_log "ok: Yes stored the proposal in the file"

kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended during the calibration"
kw_stop_app "$hwnd"
kw_log "ok: calibration by speech in $((SECONDS - t_start)) s from F3 to the end"

#!/usr/bin/env bash
# The review's figures after a known speech sample are the analyser's for the
# same file: R starts the measurement afresh just before the sample plays,
# "In die Zwischenablage" hands over the figures as text beside the picture,
# and each is held against the analyser's pages (--rueckblick) of the file.
# Where the program's seconds begin depends on when the sound reaches it, so
# the pages are made for the file behind 0, 0.2, … 0.8 s more of its leading
# silence (the seconds repeat after one), and the window's figure must lie
# within what they give, give or take its last digit. The time listened and
# its share are left out: the program listens on after the sample.
# duration: about 40 s
# usage: test_review_numbers.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
kw_require_analyser

readonly TITLE="Rückblick – Kadenzwacht"
# Slow speech, a pause, fast speech, with the green range between the two rates.
readonly LO=4.3 HI=5.3
# What a player takes beyond the clip's length by itself: connecting,
# starting the stream and letting its last buffer play.
readonly PLAYER_OVERHEAD_MS=50

kw_up
dir="$KW_RUN/fixture"
mkdir -p "$dir"
kw_speech_clip "$dir/a.wav" 14 110
kw_speech_clip "$dir/b.wav" 12 240
sox -n -r 16000 -c 1 -b 16 "$dir/pause.wav" trim 0 3.5
# The silence before the speech lets the noise floor settle in both, the
# program's and the analyser's; the one after it ends the last stretch in a
# pause for both.
sox -n -r 16000 -c 1 -b 16 "$dir/lead.wav" trim 0 2
sox "$dir/lead.wav" "$dir/a.wav" "$dir/pause.wav" "$dir/b.wav" "$dir/pause.wav" "$KW_RUN/talk.wav"
for shift in 0 0.2 0.4 0.6 0.8; do
  if [ "$shift" = 0 ]; then
    cp "$KW_RUN/talk.wav" "$dir/shifted.wav"
  else
    sox -n -r 16000 -c 1 -b 16 "$dir/shift.wav" trim 0 "$shift"
    sox "$dir/shift.wav" "$KW_RUN/talk.wav" "$dir/shifted.wav"
  fi
  "$KW_ANALYSER" --untergrenze "$LO" --obergrenze "$HI" --rueckblick "$dir/page-$shift.html" "$dir/shifted.wav" \
    >/dev/null || kw_fail "the analyser refused the sample"
  sed -n 's|^<tr><th>\(.*\)</th><td>\(.*\)</td></tr>$|\1: \2|p' "$dir/page-$shift.html" |
    sed 's/&amp;/\&/g' >"$dir/page-$shift.txt"
done

kw_settings "Untergrenze=$LO" "Obergrenze=$HI"
kw_launch
kw_wait_capture
kw_key r
# Sound lost on its way shifts the figures. Who lost it: the program counts
# what it receives, which over the time of the talk must be the time that
# passed; the player must take the clip's length, and says when it ran dry.
kw_samples
s0="$KW_SAMPLES" t0="$KW_SAMPLES_MS" k0="$KW_TICKS"
play_ns="$(date +%s%N)"
kw_mic_play "$KW_RUN/talk.wav"
# Read again every two seconds while it plays: where the program lost sound,
# the time passed runs ahead of the sound received.
readings="$KW_RUN/samples.txt"
printf '%s %s %s\n' "$s0" "$t0" "$k0" >"$readings"
while kw_pid_alive "$KW_PLAY_PID"; do
  kw_wait_until 2 kw_pid_gone "$KW_PLAY_PID" || true
  kw_samples && printf '%s %s %s\n' "$KW_SAMPLES" "$KW_SAMPLES_MS" "$KW_TICKS" >>"$readings"
done
kw_mic_wait
played_ms=$((($(date +%s%N) - play_ns) / 1000000))
kw_wait_capture
printf '%s %s %s\n' "$KW_SAMPLES" "$KW_SAMPLES_MS" "$KW_TICKS" >>"$readings"
clip_ms="$(soxi -D "$KW_RUN/talk.wav" | awk '{ printf "%d", $1 * 1000 }')"
program_lost_ms=$((KW_SAMPLES_MS - t0 - (KW_SAMPLES - s0) / 16))
# The reading after which the most went missing.
worst="$(awk 'NR > 1 { lost = ($2 - t) - ($1 - s) / 16; if (lost > worst) { worst = lost; at = t - t0 } }
  NR == 1 { t0 = $2 } { s = $1; t = $2 } END { printf "%d ms from %.1f s on", worst, at / 1000 }' "$readings")"
player_lost_ms=$((played_ms - clip_ms - PLAYER_OVERHEAD_MS))
underruns="$(grep -c 'underrun' "$KW_RUN/paplay.log" || true)"
SOUND="program lost $program_lost_ms ms (it received $(((KW_SAMPLES - s0) / 16)) ms of sound in $((KW_SAMPLES_MS - t0)) ms;"
SOUND+=" most in one reading: $worst); player/sound server lost $player_lost_ms ms (the player took $played_ms ms"
SOUND+=" for the clip's $clip_ms ms, $PLAYER_OVERHEAD_MS ms of it its own, with $underruns underruns)"
# Each second of the review takes the state of the tick that ends it: a
# timer that drops ticks under load takes the lamp's hysteresis through
# fewer steps than the analyser's ten a second.
ticks_missed=$(((KW_SAMPLES_MS - t0) / 100 - (KW_TICKS - k0)))
SOUND+="; the program's timer missed $ticks_missed of $(((KW_SAMPLES_MS - t0) / 100)) ticks"
kw_log "$SOUND"
printf '%s %s\n' "$(date +%T)" "$SOUND" >>"$KW_ARTEFACTS/review-numbers-sound.txt"
kw_key F4
review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"
kw_wt click "$review" "In die &Zwischenablage" >/dev/null || kw_fail "no copy button"
kw_wait_until 3 kw_wt clipboard >/dev/null || kw_fail "nothing on the clipboard after the copy"
kw_wt clipboard | tail -n +2 | tr -d '\r' >"$KW_RUN/window.txt"
kw_screenshot review-talk >/dev/null
kw_log "window: $(tr '\n' '|' <"$KW_RUN/window.txt")"
kw_log "page:   $(tr '\n' '|' <"$dir/page-0.txt")"

# figure LABEL FILE: the value of that figure.
figure() { awk -v l="$1" 'index($0, l ": ") == 1 { print substr($0, length(l) + 3); exit }' "$2"; }
# numbers TEXT: the numbers of a figure's text, one a line, with points.
numbers() { grep -oE '[0-9]+(,[0-9]+)?' <<<"$1" | tr ',' '.'; }
# within LABEL SLACK [COUNT]: each number (or the first COUNT) of the
# window's figure lies between the smallest and the largest the pages give for
# it, give or take SLACK.
within() {
  local label="$1" slack="$2" count="${3:-99}" w page said=""
  w="$(figure "$label" "$KW_RUN/window.txt")"
  [ -n "$w" ] || kw_fail "the review shows no »$label«"
  : >"$dir/columns"
  for page in "$dir"/page-*.txt; do
    numbers "$(figure "$label" "$page")" >"$page.numbers"
    said+="»$(figure "$label" "$page")« "
  done
  paste <(numbers "$w") "$dir"/page-*.txt.numbers | head -n "$count" | awk -v s="$slack" '
    { lo = $2; hi = $2; for (i = 3; i <= NF; i++) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
      if (NF < 2 || $1 < lo - s - 1e-9 || $1 > hi + s + 1e-9) bad = 1; rows++ }
    END { exit (bad || rows == 0) }' ||
    kw_fail "the review's »$label« is »$w«; the analyser's pages say $said; $SOUND"
}

within "Sprechzeit" 1 2  # minutes and seconds; its share is of the time listened
within "Pausen über 2 s" 0.1
within "Tempo (Median)" 0.1
# The ends of the middle 80 % lie where the slow and the fast stretch meet, so
# they move by a tenth or two with where the seconds begin.
within "Meist zwischen" 0.2
# A share of the speaking time moves by about 4 points per second of the
# 25 s of speech; the melody verdicts, with their hysteresis, by up to three
# seconds' worth.
within "Zu langsam · im Bereich · zu schnell" 5
within "Monoton · lebendig · sehr bewegt" 14
within "Streuung (Median)" 0.1
within "Stimmlage (Median)" 1

kw_focus "$review"
kw_key Escape
kw_wait_gone "$review" "the review on Esc"
kw_quit

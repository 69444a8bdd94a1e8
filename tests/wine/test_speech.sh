#!/usr/bin/env bash
# German speech from espeak-ng through the virtual microphone: a slow stretch,
# silence, a fast stretch. The command-line analyser measures the same file;
# the green range is put between the two measured rates, and screenshots at
# moments where the analyser's lamp state is steady must show that state: the
# lit lamp, the status text colour, a rate number and dots in the curve while
# speaking, the tempo scale split at the range from the settings file; after
# the speech "Pause" with all lamps dark, also once too little speech is left
# in the window for a rate.
# duration: about 36 s
# usage: test_speech.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
kw_require_analyser

readonly SLOW_WPM=80 FAST_WPM=250
readonly SLOW_SECONDS=12 SILENCE_SECONDS=11 FAST_SECONDS=10
# The program hears the file later than it starts playing (player start and
# the sound server's buffers, 0.1-0.6 s here); each screenshot is taken in the
# middle of a stretch of at least this many seconds of one analyser state.
readonly MIN_STRETCH_SECONDS=2.0

make_fixture() {  # OUT.wav; sets FAST_START (s)
  local out="$1" dir="$KW_RUN/fixture"
  mkdir -p "$dir"
  kw_speech_clip "$dir/slow.wav" "$SLOW_SECONDS" "$SLOW_WPM"
  kw_speech_clip "$dir/fast.wav" "$FAST_SECONDS" "$FAST_WPM"
  sox -n -r 16000 -c 1 -b 16 "$dir/silence.wav" trim 0 "$SILENCE_SECONDS"
  sox "$dir/slow.wav" "$dir/silence.wav" "$dir/fast.wav" "$out"
  FAST_START="$(awk -v a="$(soxi -D "$dir/slow.wav")" -v b="$SILENCE_SECONDS" 'BEGIN { print a + b }')"
}

# csv_rate_range FROM TO: "min max" of the analyser's rate in that time span.
csv_rate_range() {
  awk -F, -v from="$1" -v to="$2" 'NR > 1 && $1 >= from && $1 <= to && $3 >= 0 {
      if (n++ == 0 || $3 < lo) lo = $3; if ($3 > hi) hi = $3 }
    END { if (n == 0) exit 1; printf "%.3f %.3f", lo, hi }' "$CSV"
}

# csv_stretch STATE FROM TO: "start end" of the longest run of ticks in STATE
# within the span.
csv_stretch() {
  awk -F, -v s="$1" -v from="$2" -v to="$3" '
    NR > 1 && $1 >= from && $1 <= to {
      if ($6 == s) { if (!run) start = $1; run = 1; if ($1 - start > best) { best = $1 - start; bs = start; be = $1 } }
      else run = 0
    }
    END { if (best == "") exit 1; printf "%s %s", bs, be }' "$CSV"
}

# The green range between the measured rates, with the same distance to both.
choose_bounds() {
  local slow fast slow_max fast_min
  slow="$(csv_rate_range 5 "$SLOW_SECONDS")" || kw_fail "the analyser measured no rate in the slow stretch"
  fast="$(csv_rate_range "$(awk -v f="$FAST_START" 'BEGIN { print f + 3 }')" 999)" ||
    kw_fail "the analyser measured no rate in the fast stretch"
  slow_max="${slow#* }"
  fast_min="${fast% *}"
  read -r LO HI <<<"$(awk -v a="$slow_max" -v b="$fast_min" 'BEGIN {
    g = (b - a) / 3; printf "%.1f %.1f", a + g, b - g }')"
  kw_log "analyser: slow $slow, fast $fast syllables/s -> green range $LO – $HI"
  awk -v a="$slow_max" -v b="$fast_min" 'BEGIN { exit !(b - a >= 1.5) }' ||
    kw_fail "slow ($slow) and fast ($fast) speech lie too close together for a safe green range"
}

# shot_time STATE FROM TO: the middle of the longest steady stretch of STATE.
shot_time() {
  local stretch
  stretch="$(csv_stretch "$1" "$2" "$3")" || kw_fail "the analyser never shows state $1 between $2 and $3 s"
  awk -v s="${stretch% *}" -v e="${stretch#* }" -v min="$MIN_STRETCH_SECONDS" -v st="$1" 'BEGIN {
    if (e - s < min) { printf "state %d is steady only from %s to %s s\n", st, s, e > "/dev/stderr"; exit 1 }
    printf "%.1f", (s + e) / 2 }' || kw_fail "no steady stretch of state $1 for a screenshot"
}

# The analyser's measurements of the fixture choose the green range and the
# moments of the screenshots.
plan_shots() {
  local fixture="$1" end_fast
  CSV="$KW_RUN/analyser.csv"
  "$KW_ANALYSER" "$fixture" >"$CSV" 2>"$KW_RUN/analyser.log" || kw_fail "the analyser failed on $fixture"
  choose_bounds
  "$KW_ANALYSER" --untergrenze "$LO" --obergrenze "$HI" "$fixture" >"$CSV" 2>>"$KW_RUN/analyser.log" ||
    kw_fail "the analyser failed on $fixture with the green range $LO – $HI"
  cp "$CSV" "$KW_ARTEFACTS/speech-analyser.csv"
  end_fast="$(awk -v f="$FAST_START" -v d="$FAST_SECONDS" 'BEGIN { print f + d }')"
  SHOTS=(
    "slow 1 $(shot_time 1 0 "$SLOW_SECONDS")"
    "pause 4 $(shot_time 4 "$SLOW_SECONDS" "$FAST_START")"
    "waiting 0 $(shot_time 0 "$SLOW_SECONDS" 999)"
    "fast 3 $(shot_time 3 "$FAST_START" "$end_fast")"
  )
}

# The status line: the state's colour and no other status colour, and for the
# grey text its length ("Pause" ends within 6 text units; after speech was
# heard, waiting for enough of it says "Pause" too).
check_status() {
  local png="$1" state="$2" u expected name
  u="$(kw_layout_value u)"
  case "$state" in
    1) expected=Yellow ;;
    2) expected=Green ;;
    3) expected=Red ;;
    *) expected=Grey ;;
  esac
  kw_status "$png"
  for name in Yellow Green Red Grey; do
    if [ "$name" = "$expected" ]; then
      [ "${KW_STATUS_PX[$name]}" -ge 30 ] || kw_fail "status line of state $state: only ${KW_STATUS_PX[$name]} $name pixels in $png"
    else
      [ "${KW_STATUS_PX[$name]}" -le 3 ] || kw_fail "status line of state $state has ${KW_STATUS_PX[$name]} $name pixels in $png"
    fi
  done
  local right="${KW_STATUS_RIGHT[$expected]}"
  case "$state" in
    4 | 0) awk -v e="$right" -v u="$u" 'BEGIN { exit !(e > 0 && e < 6 * u) }' ||
      kw_fail "\"Pause\" expected: the grey status text reaches $right px (u = $u) in $png" ;;
  esac
}

# While a tempo shows: the rate number in near-white, and dots in the curve
# (pixels of the panel that are neither the panel nor its mid line).
check_speaking() {
  local png="$1" number scan panel mid total dots
  number="$(kw_role_scan "$png" RateNumber 30 "$(kw_colour NearWhite)" | head -n 1 | cut -d' ' -f1)"
  [ "$number" -ge 50 ] || kw_fail "no rate number: $number near-white pixels in its area in $png"
  kw_has_op DotPanel || kw_fail "the core draws no dot panel at this size"
  scan="$(kw_role_scan "$png" DotPanel 25 "$(kw_op_flat DotPanel)" "$(kw_op_flat DotMidLine)")"
  panel="$(sed -n 1p <<<"$scan" | cut -d' ' -f1)"
  mid="$(sed -n 2p <<<"$scan" | cut -d' ' -f1)"
  total="$(sed -n 3p <<<"$scan")"
  dots=$((total - panel - mid))
  [ "$dots" -ge 20 ] || kw_fail "no dots in the melody curve ($dots dot pixels) in $png"
}

# The tempo scale: the boundaries of its segments lie where the green range
# from the settings file puts them (probed 3 px inside each boundary; the
# marker stays far from them, since the rates keep their distance to the range).
check_scale() {
  local png="$1" k x y w h expected pixel px
  for k in 1 2 3; do
    [ -n "$(kw_op TempoSegment "$k")" ] || kw_fail "the core draws no tempo scale at this size"
    read -r x y w h <<<"$(kw_op_rect TempoSegment "$k")"
    expected="$(kw_op_flat TempoSegment "$k")"
    local inner=()
    [ "$k" -gt 1 ] && inner+=("$(awk -v a="$x" 'BEGIN { print a + 3 }')")
    [ "$k" -lt 3 ] && inner+=("$(awk -v a="$x" -v b="$w" 'BEGIN { print a + b - 3 }')")
    for px in "${inner[@]}"; do
      pixel="$(kw_client_pixel "$png" "$px" "$(awk -v a="$y" -v b="$h" 'BEGIN { print a + b / 2 }')")"
      kw_near "$pixel" "$expected" 10 ||
        kw_fail "tempo scale segment $k at x = $px: expected $expected (range $LO – $HI), saw $pixel in $png"
    done
  done
}

lit_lamp_of() { case "$1" in 1) echo 2 ;; 2) echo 1 ;; 3) echo 0 ;; *) echo - ;; esac; }

kw_up
fixture="$KW_RUN/speech.wav"
make_fixture "$fixture"
plan_shots "$fixture"
cp "$fixture" "$KW_ARTEFACTS/speech-fixture.wav"
kw_settings "Untergrenze=$LO" "Obergrenze=$HI"

kw_launch
kw_wait_capture
kw_mic_play "$fixture"
t0="$(date +%s%N)"
for shot in "${SHOTS[@]}"; do
  read -r name state at <<<"$shot"
  wake=$((t0 + $(awk -v a="$at" 'BEGIN { printf "%d", a * 1000 }') * 1000000))
  now="$(date +%s%N)"
  # The moments of the analyser's states: times into the file, no state to wait for.
  [ "$now" -lt "$wake" ] && sleep "$(awk -v d="$((wake - now))" 'BEGIN { printf "%.3f", d / 1e9 }')"
  png="$(kw_screenshot "speech-$name")"
  kw_log "screenshot $name at $at s (analyser state $state): $png"
  kw_frame "$KW_CW" "$KW_CH" melody=1 lamp="$state" rate=4 last=4 lo="$LO" hi="$HI"
  kw_check_lamps "$png" "$(lit_lamp_of "$state")"
  check_status "$png" "$state"
  check_scale "$png"
  case "$state" in 1 | 2 | 3) check_speaking "$png" ;; esac
  kw_log "ok: $name"
done
kw_alive "during the speech"
kw_quit
kw_log "ok: slow, pause, waiting and fast shown as the analyser measured (green range $LO – $HI)"

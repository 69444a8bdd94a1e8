#!/usr/bin/env bash
# Hesitation sounds through the virtual microphone: a talk with five sounds put
# in (espeak-ng speech, bench/hesitation/make_talk.py) marks the main window's
# row "Äh-Laute" in its mark colour once for each sound counted, the row stays
# in grey between them, and the review's figure "Äh-Laute" (copied as text)
# gives the number the analyser's --aeh file has for the same file, give or
# take one. A fluent talk marks nothing and the review says "keine". With
# AehAnzeigen=0.00 in the settings the window has the layout without the row,
# nothing is marked while sounds are spoken, and the review shows "–".
# duration: about 110 s
# usage: test_hesitation.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
kw_require_analyser

readonly TITLE="Rückblick – Kadenzwacht"
readonly TALK="$KW_KIT_DIR/../../bench/hesitation/make_talk.py"

# fixture OUT.wav SOUNDS SECONDS: the first SECONDS of a talk with SOUNDS put
# in, after 2 s of silence (the noise floor settles) and before 2 s more (the
# last sound is judged and counted).
fixture() {
  local dir="$KW_RUN/fixture"
  mkdir -p "$dir"
  /usr/bin/python3 "$TALK" "$dir/talk.wav" de+m5 140 101 "$2" - 0 2>/dev/null ||
    kw_fail "make_talk.py made no talk"
  sox -n -r 16000 -c 1 -b 16 "$dir/quiet.wav" trim 0 2
  sox "$dir/talk.wav" "$dir/cut.wav" trim 0 "$3"
  sox "$dir/quiet.wav" "$dir/cut.wav" "$dir/quiet.wav" "$1"
}

# analysed FILE: COUNTED, the number of sounds the analyser counts in it.
analysed() {
  "$KW_ANALYSER" --aeh "$KW_RUN/aeh.csv" "$1" >/dev/null 2>&1 || kw_fail "the analyser refused $1"
  COUNTED=$(($(wc -l <"$KW_RUN/aeh.csv") - 1))
}

# play_watching FILE NAME: plays the file and meanwhile takes the row's
# rectangle from the screen every 0.2 s; sets MARKS to the number of times the
# mark colour came up in it (the mark lasts a second, the sounds lie seconds
# apart) and GREY to the grey text pixels at the end.
play_watching() {
  local geometry n k=0 was=0 mark grey
  read -r x y w h <<<"$(kw_op_rect Hesitations)"
  geometry="$(awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v ox="$KW_CX" -v oy="$KW_CY" \
    'BEGIN { printf "%dx%d+%d+%d", w, h, ox + x, oy + y }')"
  mark="rgb($(kw_colour HesitationMark | tr ' ' ','))"
  grey="rgb($(kw_colour Grey | tr ' ' ','))"
  mkdir -p "$KW_RUN/$2"
  kw_mic_play "$1"
  while kill -0 "$KW_PLAY_PID" 2>/dev/null; do
    import -display ":$KW_DISPLAY_NUM" -window root -crop "$geometry" +repage "$KW_RUN/$2/$k.png"
    k=$((k + 1))
    sleep 0.2
  done
  sleep 1.5  # the mark of a sound counted at the very end goes out
  import -display ":$KW_DISPLAY_NUM" -window root -crop "$geometry" +repage "$KW_RUN/$2/$k.png"
  MARKS=0
  for ((i = 0; i <= k; i++)); do
    n="$(convert "$KW_RUN/$2/$i.png" -fuzz 8% -fill white -opaque "$mark" -fill black +opaque white \
      -format '%[fx:int(mean*w*h+0.5)]' info:)"
    if [ "$n" -ge 8 ] && [ "$was" = 0 ]; then MARKS=$((MARKS + 1)); fi
    if [ "$n" -ge 8 ]; then was=1; else was=0; fi
  done
  GREY="$(convert "$KW_RUN/$2/$k.png" -fuzz 8% -fill white -opaque "$grey" -fill black +opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:)"
  cp "$KW_RUN/$2/$k.png" "$KW_ARTEFACTS/hesitation-row-$2.png"
}

# review_figure: SHOWN, the review's "Äh-Laute" as the copy gives it.
review_figure() {
  local review
  kw_key F4
  review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"
  kw_wt click "$review" "In die &Zwischenablage" >/dev/null || kw_fail "no copy button"
  kw_wait_until 3 kw_wt clipboard >/dev/null || kw_fail "nothing on the clipboard after the copy"
  kw_wt clipboard | tail -n +2 | tr -d '\r' >"$KW_RUN/review.txt"
  kw_focus "$review"
  kw_key Escape
  kw_wait_gone "$review" "the review on Esc"
  kw_focus "$KW_MAIN"
  SHOWN="$(sed -n 's/^Äh-Laute: //p' "$KW_RUN/review.txt" | head -n 1)"
  [ -n "$SHOWN" ] || kw_fail "the review's copy has no Äh-Laute: $(tr '\n' '|' <"$KW_RUN/review.txt")"
}

kw_up
fixture "$KW_RUN/with.wav" 10 25.5  # the sounds at 8, 11, 17, 20 and 24 s
fixture "$KW_RUN/fluent.wav" 0 20
fixture "$KW_RUN/short.wav" 10 12  # the sounds at 8 and 11 s
analysed "$KW_RUN/with.wav"
expected="$COUNTED"
analysed "$KW_RUN/fluent.wav"
[ "$COUNTED" = 0 ] || kw_fail "the analyser counts $COUNTED sounds in the fluent talk"
kw_log "the analyser counts $expected sounds in the talk with five put in"

kw_settings
kw_launch
kw_frame "$KW_CW" "$KW_CH" aeh=1 count=0
kw_has_op Hesitations || kw_fail "the core's frame has no row of hesitation sounds at ${KW_CW}x$KW_CH"
kw_key r
play_watching "$KW_RUN/with.wav" with
review_figure
shown="$SHOWN"
kw_log "talk with sounds: the row was marked $MARKS times, the review says »$shown«"
[[ "$shown" =~ ^[0-9]+$ ]] || kw_fail "the review's Äh-Laute is »$shown«, expected a number (less than 30 s of speech: no rate)"
[ $((shown - expected)) -le 1 ] && [ $((expected - shown)) -le 1 ] ||
  kw_fail "the review counts $shown sounds, the analyser $expected"
[ "$MARKS" = "$shown" ] || kw_fail "the row was marked $MARKS times for $shown sounds counted"
[ "$GREY" -ge 8 ] || kw_fail "the row shows no grey text after the talk ($GREY pixels)"

kw_key r
play_watching "$KW_RUN/fluent.wav" fluent
review_figure
shown="$SHOWN"
kw_log "fluent talk: the row was marked $MARKS times, the review says »$shown«"
[ "$shown" = keine ] || kw_fail "the review's Äh-Laute after fluent speech is »$shown«"
[ "$MARKS" = 0 ] || kw_fail "the row was marked $MARKS times in fluent speech"
kw_quit

# Switched off: the layout without the row, its place never marked.
kw_settings AehAnzeigen=0.00
kw_launch
kw_frame "$KW_CW" "$KW_CH" aeh=1 count=0  # where the row would stand
play_watching "$KW_RUN/short.wav" off
[ "$MARKS" = 0 ] || kw_fail "with AehAnzeigen=0.00 the row's place was marked $MARKS times"
kw_frame "$KW_CW" "$KW_CH" aeh=0
if kw_has_op Hesitations; then kw_fail "the core's frame has the row with AehAnzeigen=0.00"; fi
png="$(kw_screenshot hesitation-off)"
n="$(kw_role_scan "$png" LevelLabel 30 "$(kw_colour Grey)" | head -n 1 | cut -d' ' -f1)"
[ "$n" -ge 3 ] || kw_fail "the level row is not where the layout without the row puts it ($n grey pixels)"
review_figure
shown="$SHOWN"
[ "$shown" = "–" ] || kw_fail "with AehAnzeigen=0.00 the review's Äh-Laute is »$shown«"
kw_quit
kw_log "ok: sounds counted and marked as the analyser counts them, none in fluent speech, none when switched off"

#!/usr/bin/env bash
# The tall layout, a small, a maximised and the smallest window: the picture
# holds exactly the rows that the core's layout keeps for that client size. Every kept row is probed (text
# ink, the faint scale segments, the dot panel, the level track), and every
# horizontal band of the text area that no kept row covers is plain background.
# usage: test_layout_rows.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# A text row: some grey glyph pixels inside its rectangle.
expect_text() {
  local png="$1" role="$2" n
  n="$(kw_role_scan "$png" "$role" 30 "$(kw_colour Grey)" | head -n 1 | cut -d' ' -f1)"
  [ "$n" -ge 3 ] || kw_fail "$role: no grey text in its rectangle ($(kw_op_rect "$role")) in $png"
}

# A filled rectangle: the pixel in its middle (or at the fraction DOWN of its
# height) has the operation's colour over the background.
expect_fill() {
  local png="$1" role="$2" index="$3" down="${4:-0.5}" x y w h expected pixel
  read -r x y w h <<<"$(kw_op_rect "$role" "$index")"
  expected="$(kw_op_flat "$role" "$index")"
  pixel="$(kw_client_pixel "$png" "$(awk -v a="$x" -v b="$w" 'BEGIN { print a + b / 2 }')" \
    "$(awk -v a="$y" -v b="$h" -v f="$down" 'BEGIN { print a + b * f }')")"
  kw_near "$pixel" "$expected" 8 || kw_fail "$role $index at ($x, $y, $w x $h): expected $expected, saw $pixel in $png"
}

# The bands of the text area between kept rows and below the last one, as
# "top height" lines: one pixel is left to every row for antialiasing.
uncovered_bands() {
  local y0 height="$1"
  y0="$(kw_layout_value y0)"
  awk -F'\t' -v y0="$y0" -v H="$height" 'BEGIN { n = 0 }
    $1 == "op" && $2 != "Housing" && $2 != "Lamp" {
      if ($3 == "FillTriangle") { t = $10; b = $10; for (i = 12; i <= 14; i += 2) { if ($i < t) t = $i; if ($i > b) b = $i } }
      else if ($3 == "Line") { t = $10 - 1; b = $10 + 1 }
      else { t = $6; b = $6 + $8 }
      top[n] = t - 1; bot[n] = b + 1; n++
    }
    END {
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (top[j] < top[i]) {
        v = top[i]; top[i] = top[j]; top[j] = v; v = bot[i]; bot[i] = bot[j]; bot[j] = v }
      y = y0
      for (i = 0; i <= n; i++) {
        t = (i < n) ? top[i] : H
        if (t - y >= 3) printf "%d %d\n", int(y + 1), int(t - y - 1)
        if (i < n && bot[i] > y) y = bot[i]
      }
    }' <<<"$KW_FRAME"
}

check_rows() {  # NAME PNG EXPECTED_ROLES...
  local name="$1" png="$2" role
  shift 2
  for role in "$@"; do
    kw_has_op "$role" || kw_fail "$name: the core drops the $role row at ${KW_CW}x$KW_CH, the test expects it"
  done
  for role in Status RateNumber TargetLine MelodyTitle Hesitations LevelLabel; do
    kw_has_op "$role" && expect_text "$png" "$role"
  done
  for role in TempoSegment MelodySegment; do
    if kw_has_op "$role"; then
      expect_fill "$png" "$role" 1
      expect_fill "$png" "$role" 2
      expect_fill "$png" "$role" 3
    fi
  done
  kw_has_op DotPanel && expect_fill "$png" DotPanel 1 0.25  # above its mid line
  kw_has_op LevelTrack && expect_fill "$png" LevelTrack 1
  local x0 tw top height scan bg total
  x0="$(kw_layout_value x0)"
  tw="$(kw_layout_value tw)"
  while read -r top height; do
    [ -n "$top" ] || continue
    scan="$(kw_region_scan "$png" "$x0" "$top" "$tw" "$height" 8 "$(kw_colour Background)")"
    bg="$(sed -n 1p <<<"$scan" | cut -d' ' -f1)"
    total="$(sed -n 2p <<<"$scan")"
    [ $((total - bg)) -le 2 ] ||
      kw_fail "$name: $((total - bg)) drawn pixels in the band y = $top … $((top + height)) where the core keeps no row ($png)"
  done <<<"$(uncovered_bands "$KW_CH")"
  kw_log "ok: $name ${KW_CW}x$KW_CH: rows $(awk -F'\t' '$1 == "op" && !seen[$2]++ { printf "%s ", $2 }' <<<"$KW_FRAME")"
}

run_at() {  # NAME MELODIE W|max H|- [expected roles...]; AEH=0 without the row of hesitation sounds
  local name="$1" melody="$2" w="$3" h="$4" png aeh="${AEH:-1}"
  shift 4
  kw_settings "MelodieAnzeigen=$melody.00" "AehAnzeigen=$aeh.00"
  kw_launch
  if [ "$w" = max ]; then
    kw_wt show "$KW_MAIN" 3 >/dev/null  # SW_MAXIMIZE
    kw_wait_until 5 kw_maximised "$KW_MAIN" || kw_fail "$name: the window did not maximise"
  else
    kw_set_client "$KW_MAIN" "$w" "$h"
  fi
  kw_client "$KW_MAIN"
  kw_frame "$KW_CW" "$KW_CH" melody="$melody" aeh="$aeh" lamp=0
  # The picture at the new size comes with the next repaint.
  kw_wait_check 3 "layout-$name" check_rows "$name" PNG "$@"
  kw_quit
}
# The client area has grown to most of the 1280 x 800 screen.
kw_maximised() { kw_client "$1"; [ "$KW_CW" -ge 1200 ] && [ "$KW_CH" -ge 700 ]; }

kw_up
# Tall: the housing on top, the text below; the height sets the text unit, and
# it leaves room for every row.
run_at tall 1 300 520 Status RateNumber TargetLine TempoSegment MelodyTitle MelodySegment DotPanel Hesitations \
  LevelTrack
# Small and wide with the melody display off: the height sets the text unit,
# the level row still fits under the tempo scale (the row of hesitation sounds
# would set its label too small to find).
AEH=0 run_at small 0 512 150 Status RateNumber TargetLine TempoSegment LevelTrack
# Maximised: a larger window loses no row, the dot curve's panel included.
run_at maximised 1 max - Status RateNumber TargetLine TempoSegment MelodyTitle MelodySegment DotPanel Hesitations \
  LevelTrack
# The smallest window: text of that size could not be read, the light stands alone.
run_at smallest 1 152 133

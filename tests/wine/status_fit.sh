# shellcheck shell=bash
# Sourced by the status-line tests (test_status_fit*.sh) after kit.sh: shows
# the main window at each of the sizes where a status text is hardest to fit
# and checks that the text stays in its box, whole.

# status_sizes: STATUS_SIZES holds "W H" pairs: the default 520 x 380, twice
# that, and the smallest sizes of the wide and of the tall shape at which the
# core still draws text (found with the layout printer, in steps of 1 %).
status_sizes() {
  STATUS_SIZES=("520 380" "1040 760" "$(smallest_legible 520 380)" "$(smallest_legible 300 520)")
  kw_log "status sizes: ${STATUS_SIZES[*]}"
}
smallest_legible() {  # W H
  local lo=10 hi=100 mid  # at hi % there is text, at lo % none
  while [ $((hi - lo)) -gt 1 ]; do
    mid=$(((lo + hi) / 2))
    kw_frame $(($1 * mid / 100)) $(($2 * mid / 100))
    if [ "$(kw_layout_value hasText)" = 1 ]; then hi=$mid; else lo=$mid; fi
  done
  printf '%d %d' $(($1 * hi / 100)) $(($2 * hi / 100))
}

# status_at_all_sizes NAME LAYOUT_OPTIONS...: the main window (KW_MAIN) at each
# of STATUS_SIZES, a screenshot, and the checks of check_status_box against the
# core's frame for that size and state (the options as kw_layout takes them).
status_at_all_sizes() {
  local name="$1" size w h png full
  shift
  # The text as a window with room for it shows it.
  kw_frame 3000 2000 "$@"
  full="$(kw_op Status | cut -f17)"
  for size in "${STATUS_SIZES[@]}"; do
    read -r w h <<<"$size"
    kw_set_client "$KW_MAIN" "$w" "$h"
    kw_client "$KW_MAIN"
    kw_frame "$w" "$h" "$@"
    # The picture at the new size comes with the next repaint.
    kw_wait_check 3 "status-$name-${w}x$h" check_status_box PNG "$name at ${w}x$h" "$full"
  done
  kw_log "ok: \"$full\" stays whole in its box at ${STATUS_SIZES[*]}"
}

# check_status_box PNG WHAT FULLTEXT: in KW_FRAME's picture, the status text
# is FULLTEXT, uncut; no pixel of its colour lies right of its box or in the
# band below it (beside the rate number, above its unit), where a wrapped or
# overflowing line would go; and its ink reaches to the end of its last word.
check_status_box() {
  local png="$1" what="$2" full="$3" op x y w h colour text width head
  op="$(kw_op Status)"
  IFS=$'\t' read -r x y w h <<<"$(cut -f5-8 <<<"$op")"
  colour="$(kw_hex_rgb "$(cut -f4 <<<"$op")")"
  text="$(cut -f17 <<<"$op")"
  width="$(cut -f19 <<<"$op")"
  head="$(cut -f20 <<<"$op")"
  [ "$text" = "$full" ] || kw_fail "$what: the core cuts the status text to \"$text\" (of \"$full\")"

  local scan count right
  scan="$(kw_role_scan "$png" Status 30 "$colour")"
  read -r count right <<<"$(head -n 1 <<<"$scan")"
  [ "$count" -ge 30 ] || kw_fail "$what: only $count pixels of the status colour ($colour) in its box in $png"
  # The last glyph's ink ends within a fifth of the size of where its glyphs reach.
  awk -v r="$right" -v b="$width" -v s="$(cut -f15 <<<"$op")" 'BEGIN { exit !(r >= b - 0.2 * s - 1) }' ||
    kw_fail "$what: the status ink ends $right px into its box, \"$full\" reaches $width px ($png)"

  # Right of the box, as high as the box.
  local W="$KW_CW" outside
  outside="$(kw_count_colour "$png" "$(awk -v a="$x" -v b="$w" 'BEGIN { printf "%d", a + b + 1 }')" "$y" \
    "$(awk -v a="$x" -v b="$w" -v W="$W" 'BEGIN { printf "%d", W - (a + b + 1) }')" "$h" "$colour" 30)"
  [ "$outside" -eq 0 ] || kw_fail "$what: $outside pixels of the status colour right of its box in $png"
  # Below the box: from its lower edge to the top of the unit "Silben/s",
  # right of the rate number's glyphs.
  local nx nwidth top bottom left
  nx="$(kw_op RateNumber | cut -f5)"
  nwidth="$(kw_op RateNumber | cut -f19)"
  top="$(awk -v a="$y" -v b="$h" 'BEGIN { printf "%d", a + b + 1 }')"
  bottom="$(kw_op RateUnit | cut -f6)"
  left="$(awk -v a="$nx" -v b="$nwidth" 'BEGIN { printf "%d", a + b + 2 }')"
  outside="$(kw_count_colour "$png" "$left" "$top" "$(awk -v a="$x" -v b="$w" -v l="$left" 'BEGIN { printf "%d", a + b - l }')" \
    "$(awk -v t="$top" -v b="$bottom" 'BEGIN { printf "%d", b - 1 - t }')" "$colour" 30)"
  [ "$outside" -eq 0 ] || kw_fail "$what: $outside pixels of the status colour below its box in $png"
}

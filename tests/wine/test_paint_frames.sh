#!/usr/bin/env bash
# The painter draws again only what changed between two frames, into the
# bitmap it keeps, starting from its layer of the parts that stay and copying
# in labels it drew before; the picture must be the one a whole new drawing
# of the frame gives. kw_paint_frames paints the
# same sequence of display states (speech-like sound through the program's own
# state and tick, no timing involved) both ways, at the default size and at
# twice it; every frame's window pixels must be the same.
# usage: test_paint_frames.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

frames_exe="$(realpath "$(dirname "$KW_WINTOOL")/kw_paint_frames.exe")"
[ -f "$frames_exe" ] || kw_die "no frame painter at $frames_exe (ninja kw_paint_frames)"

kw_up
for size in "520 380" "1040 760"; do
  read -r w h <<<"$size"
  for mode in steady fresh; do
    wine "$frames_exe" "$w" "$h" 12 "$mode" </dev/null 2>"$KW_RUN/$mode.err" | tr -d '\r' >"$KW_RUN/$mode.txt" ||
      kw_fail "kw_paint_frames $w $h $mode ended with an error: $(tail -n 3 "$KW_RUN/$mode.err")"
  done
  frames="$(wc -l <"$KW_RUN/steady.txt")"
  [ "$frames" -ge 100 ] || kw_fail "only $frames frames painted at ${w}x$h"
  # A sequence that hardly moves would prove nothing.
  moved="$(awk '$3 != last { n++ } { last = $3 } END { print n }' "$KW_RUN/steady.txt")"
  [ "$moved" -ge $((frames / 2)) ] || kw_fail "only $moved of $frames frames differ from the one before at ${w}x$h"
  first="$(diff "$KW_RUN/steady.txt" "$KW_RUN/fresh.txt" | grep -m 1 '^<' || true)"
  [ -z "$first" ] || kw_fail "at ${w}x$h the picture painted in steps differs from the whole one, first at ${first#< }"
  kw_log "ok: ${w}x$h, $frames frames ($moved of them new) painted in steps are the whole pictures"
done

#!/usr/bin/env bash
# The help at 96, 120, 144 and 192 dpi: F1 opens the window "Hilfe –
# Kadenzwacht" inside the work area; its text scrolls, so that Tab and
# Ctrl+End bring the last line into view; no legend or key line (two columns
# split by a tab) breaks, neither at the opening size nor at the smallest size
# the window can be given; Esc closes it.
# usage: test_help_window.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly HELP_TITLE='Hilfe – Kadenzwacht' HELP_TEXT=100

# whole_pairs WHAT: every line with a tab takes one display line.
whole_pairs() {
  local broken
  broken="$(kw_wt wraps "$help" "$HELP_TEXT" | awk -F'\t' 'NF > 2 && $1 != 1')"
  [ -z "$broken" ] || kw_fail "$WHEN, $1: two-column lines break:"$'\n'"$broken"
}

for dpi in 96 120 144 192; do
  WHEN="at $dpi dpi"
  KW_DPI=$dpi kw_up
  kw_launch "$WHEN"
  kw_key F1
  help="$(kw_box "$HELP_TITLE" 10000)" || kw_fail "$WHEN F1 showed no window \"$HELP_TITLE\""
  # The window is placed once it is shown: it may take a moment to get there.
  in_work_area() {
    read -r hx hy hw hh <<<"$(kw_wt rect "$help")"
    read -r wx wy ww wh <<<"$(kw_wt workarea "$help")"
    [ "$hx" -ge "$wx" ] && [ "$hy" -ge "$wy" ] && [ $((hx + hw)) -le $((wx + ww)) ] && [ $((hy + hh)) -le $((wy + wh)) ]
  }
  kw_wait_until 3 in_work_area ||
    kw_fail "$WHEN the help window at $hx,$hy ${hw}x$hh leaves the work area $wx,$wy ${ww}x$wh"
  whole_pairs "at the opening size"
  kw_screenshot "help-$dpi-open" >/dev/null

  kw_key Tab ctrl+End
  in_view() { kw_wt lastline "$help" "$HELP_TEXT" | grep -q 'visible=1'; }
  kw_wait_until 3 in_view || kw_fail "$WHEN Ctrl+End does not bring the last line into view: $(kw_wt lastline "$help" "$HELP_TEXT")"
  kw_screenshot "help-$dpi-end" >/dev/null

  # As narrow and low as it goes: the window keeps its smallest size.
  opened="$(kw_wt rect "$help")"
  kw_wt setclient "$help" 50 50 >/dev/null || true
  resized() { [ "$(kw_wt rect "$help")" != "$opened" ]; }
  kw_wait_for "$WHEN the help window to take its smallest size" 3 resized
  whole_pairs "at the smallest size ($(kw_wt rect "$help" | cut -d' ' -f3-))"
  kw_screenshot "help-$dpi-small" >/dev/null

  kw_key Escape
  kw_wait_gone "$help" "$WHEN Esc on the help window"
  kw_log "ok: $WHEN the help lies at $hx,$hy ${hw}x$hh in the work area ${ww}x$wh, scrolls to its last line, keeps its pairs whole"
  kw_quit
  kw_down
done

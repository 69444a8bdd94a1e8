#!/usr/bin/env bash
# Where the windows open on small screens: on a 1024 x 768 screen the first
# start puts the light in the lower right of the work area (clear of a slide's
# title), and F4 opens the review beside it, not over it; the keys of the main
# window work in the focused review (space pauses, F4 closes). At 144 dpi on
# 1280 x 800 the review, which would be taller than the screen, lies inside
# the work area.
# duration: about 40 s
# usage: test_window_places.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly TITLE="Rückblick – Kadenzwacht"
KW_SCREEN_SIZE=1280x800

# The harness starts every display at 1280 x 800; this test needs smaller
# ones, so the server it starts gets the size asked for here.
Xvfb() {
  local args=() arg
  for arg in "$@"; do
    case "$arg" in 1280x800x24) args+=("${KW_SCREEN_SIZE}x24") ;; *) args+=("$arg") ;; esac
  done
  # exec: the harness takes the background job's process id for the server's.
  exec Xvfb "${args[@]}"
}

# "x y w h" of a window or work area; sets the four names given.
read_rect() { read -r "$2" "$3" "$4" "$5" <<<"$(kw_wt "$1" "$6")"; }

inside_work_area() {
  local what="$1" x="$2" y="$3" w="$4" h="$5"
  [ "$x" -ge "$WX" ] && [ "$y" -ge "$WY" ] && [ $((x + w)) -le $((WX + WW)) ] && [ $((y + h)) -le $((WY + WH)) ] ||
    kw_fail "$what at $x,$y ${w}x${h} is not inside the work area $WX,$WY ${WW}x${WH}"
}

open_review() {
  kw_focus "$KW_MAIN"
  kw_key F4
  REVIEW="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"
  read_rect rect RX RY RW RH "$REVIEW"
  inside_work_area "the review" "$RX" "$RY" "$RW" "$RH"
}

# ---- 1024 x 768 at 96 dpi: first start and F4
KW_SCREEN_SIZE=1024x768 KW_DPI=96 kw_up
[ ! -e "$(kw_ini_path)" ] || kw_fail "the fresh prefix already has a settings file"
kw_launch "at the first start on 1024 x 768"
read_rect workarea WX WY WW WH "$KW_MAIN"
[ "$WW" -le 1024 ] && [ "$WH" -le 768 ] || kw_fail "the screen should be 1024 x 768, the work area is ${WW}x${WH}"
read_rect rect MX MY MW MH "$KW_MAIN"
inside_work_area "the main window" "$MX" "$MY" "$MW" "$MH"
# In the lower right: its right and bottom edges near the work area's, its
# top left corner well away from the slide's title at the top left.
[ $((WX + WW - MX - MW)) -le 40 ] && [ $((WY + WH - MY - MH)) -le 40 ] && [ "$MX" -ge 200 ] && [ "$MY" -ge 200 ] ||
  kw_fail "the first start should open in the lower right of ${WW}x${WH}: the window is at $MX,$MY ${MW}x${MH}"
kw_log "ok: first start at $MX,$MY ${MW}x${MH} in the work area ${WW}x${WH}"

open_review
# Side by side: the two rectangles do not meet.
[ $((RX + RW)) -le "$MX" ] || [ "$RX" -ge $((MX + MW)) ] || [ $((RY + RH)) -le "$MY" ] || [ "$RY" -ge $((MY + MH)) ] ||
  kw_fail "the review at $RX,$RY ${RW}x${RH} covers the light at $MX,$MY ${MW}x${MH}"
kw_log "ok: the review opens beside the light at $RX,$RY ${RW}x${RH}"

# ---- the main window's keys in the focused review: space pauses
kw_client "$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH" lamp=0
kw_status "$(kw_screenshot places-running)"
running="${KW_STATUS_RIGHT[Grey]}"
kw_focus "$REVIEW"
kw_key space
# "Angehalten (Leertaste)" is wider than "Bitte sprechen …", in the same grey.
paused_shown() {
  kw_status "$(kw_screenshot places-paused)"
  [ "${KW_STATUS_RIGHT[Grey]}" -gt $((running + 20)) ]
}
kw_wait_until 3 paused_shown ||
  kw_fail "space in the review did not pause: the grey status text reaches ${KW_STATUS_RIGHT[Grey]} px, before $running px"
kw_wt state "$REVIEW" | grep -q 'foreground=1' || kw_fail "the review lost the focus to the pause: $(kw_wt state "$REVIEW")"
kw_key space
kw_wait_until 3 eval '! paused_shown' || kw_fail "the second space in the review did not resume"
kw_log "ok: space in the focused review pauses and resumes the main window"
kw_key F4
kw_wait_gone "$REVIEW" "the review on F4"
kw_quit
kw_down

# ---- 144 dpi on 1280 x 800: the review inside the work area
KW_SCREEN_SIZE=1280x800 KW_DPI=144 kw_up
kw_launch "at the first start at 144 dpi"
read_rect workarea WX WY WW WH "$KW_MAIN"
read_rect rect MX MY MW MH "$KW_MAIN"
inside_work_area "the main window at 144 dpi" "$MX" "$MY" "$MW" "$MH"
open_review
kw_log "ok: at 144 dpi the review lies at $RX,$RY ${RW}x${RH} in the work area $WX,$WY ${WW}x${WH}"
kw_focus "$REVIEW"
kw_key Escape
kw_wait_gone "$REVIEW" "the review on Esc"
kw_quit

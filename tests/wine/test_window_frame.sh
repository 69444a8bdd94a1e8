#!/usr/bin/env bash
# The main window's frame: the program's menu belongs to the client area and
# the keyboard (Shift+F10 and a right-click inside open it), while a
# right-click on the caption is the system's and opens the window's system
# menu, not the program's. Ending the session (log-off, shut-down; Wine's
# wineboot --end-session) ends the process without WM_DESTROY: the rectangle
# of a resized window is saved all the same.
# usage: test_window_frame.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly WM_CONTEXTMENU=0x007B

# menu_size WHAT: the size "w h" of the one popup menu that opened; closes it.
menu_size() {
  local line
  kw_wait_until 3 has_menu || kw_fail "$1 opened no menu"
  line="$(kw_wt menus | head -n 1)"
  kw_key Escape
  kw_wait_until 3 no_menu || kw_fail "the menu opened by $1 did not close on Escape"
  cut -d' ' -f4- <<<"$line"
}
has_menu() { [ -n "$(kw_wt menus)" ]; }
no_menu() { [ -z "$(kw_wt menus)" ]; }

kw_up
kw_settings Vordergrund=0.00 X=100.00 Y=100.00 B=620.00 H=480.00
kw_launch

# ---- the program's menu: from the keyboard and by a right-click into the client area
kw_key shift+F10
program="$(menu_size "Shift+F10")"
xdotool mousemove $((KW_CX + KW_CW / 2)) $((KW_CY + KW_CH / 2)) click 3
client="$(menu_size "a right-click into the client area")"
[ "$client" = "$program" ] || kw_fail "a right-click into the client area opened a menu of $client, Shift+F10 one of $program"
kw_log "ok: the program's menu ($program) by Shift+F10 and by a right-click inside"

# ---- a right-click on the caption: what the system sends, WM_CONTEXTMENU with
# a point in the caption (the window manager draws the caption under Wine, so
# a real click would not reach the program)
read -r wx wy ww _ <<<"$(kw_wt rect "$KW_MAIN")"
caption_x=$((wx + ww / 2))
caption_y=$(((wy + KW_CY) / 2))
[ "$caption_y" -lt "$KW_CY" ] || kw_fail "no caption above the client area: window at $wx,$wy, client at $KW_CX,$KW_CY"
kw_wt post "$KW_MAIN" "$WM_CONTEXTMENU" "$KW_MAIN" $(((caption_y << 16) | caption_x)) >/dev/null
caption="$(menu_size "a right-click on the caption")"
[ "$caption" != "$program" ] || kw_fail "a right-click on the caption opened the program's menu ($caption)"
kw_log "ok: the caption's right-click opened the system menu ($caption), not the program's"

# ---- the session ends after a resize
kw_set_client "$KW_MAIN" 600 440
read -r wx wy ww wh <<<"$(kw_wt rect "$KW_MAIN")"
wine wineboot --end-session </dev/null >/dev/null 2>&1 || kw_fail "wineboot --end-session failed"
kw_wait_until 10 kw_pid_gone "$KW_APP_PID" || kw_fail "kadenzwacht.exe still runs after the session ended"
wait "$KW_APP_PID" || true
kw_expect_ini "X=$wx.00" "Y=$wy.00" "B=$((wx + ww)).00" "H=$((wy + wh)).00" -- "after the session ended"
kw_log "ok: the session's end saved the resized window's rectangle $wx,$wy ${ww}x$wh"

#!/usr/bin/env bash
# The settings window: F2 opens "Einstellungen" 30 px right of and below the
# main window with a 356 x 284 client area, the current values in the fields,
# the focus in the first field and the main window disabled. A valid entry
# (typed, confirmed with Enter) is stored and saved; an invalid one shows the
# warning owned by the settings window and keeps the window open with the
# user's texts; "Abbrechen" discards. Values with more decimals from the file
# are shown in one-decimal form and saved so when confirmed unchanged.
# usage: test_interaction_settings.sh KADENZWACHT_EXE WINTOOL_EXE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/kit.sh"
kw_take_args "$@"

readonly WARNING_START='Bitte gültige Werte eingeben:'

key() { xdotool key --clearmodifiers "$@"; }
window_gone() { ! kw_wt exists "$1"; }
enabled_is() { kw_wt state "$1" | grep -q "enabled=$2"; }

# field HWND ID: the text of one child control.
field() { kw_wt dump "$1" | awk -F'\t' -v id="$2" '$1 == id { print $3; exit }'; }

field_is() { [ "$(field "$1" "$2")" = "$3" ]; }

expect_fields() {  # HWND U O M MU MO
  local hwnd="$1" ids=(3001 3002 3003 3006 3007) i seen
  shift
  local expected=("$@")
  for i in 0 1 2 3 4; do
    seen="$(field "$hwnd" "${ids[$i]}")"
    [ "$seen" = "${expected[$i]}" ] || kw_fail "field ${ids[$i]} shows '$seen', expected '${expected[$i]}'"
  done
}

expect_ini() {  # U O M MU MO as the file writes them
  local keys=(Untergrenze Obergrenze Messfenster MelodieUnten MelodieOben) values=("$@") i
  for i in 0 1 2 3 4; do
    [ "$(kw_ini_get "${keys[$i]}")" = "${values[$i]}" ] ||
      kw_fail "${keys[$i]}=$(kw_ini_get "${keys[$i]}") in the file, expected ${values[$i]}"
  done
}

open_settings() {
  kw_wt foreground "$main" >/dev/null || true
  key F2
  settings="$(kw_wt find KadenzwachtEinst Einstellungen 5000)" || kw_fail "F2 opened no window \"Einstellungen\""
}

KW_DPI=96 kw_up
# Values from the file with more decimals than the window shows.
kw_ini_write '[Ampel]' 'Untergrenze=3.46' 'Obergrenze=5.00' 'Messfenster=10.50' 'Vordergrund=1.00' \
  'MelodieUnten=2.00' 'MelodieOben=5.00' 'MelodieAnzeigen=1.00' 'Mikrofon=' 'X=0.00' 'Y=0.00' 'B=0.00' 'H=0.00'
kw_start_app
main="$(kw_main_window)" || kw_fail "no main window"
sleep 0.5

# ---- opening: place, size, values, modality
open_settings
read -r mx my _ _ <<<"$(kw_wt rect "$main")"
read -r sx sy _ _ <<<"$(kw_wt rect "$settings")"
[ "$sx" -eq $((mx + 30)) ] && [ "$sy" -eq $((my + 30)) ] ||
  kw_fail "settings window at $sx,$sy, main window at $mx,$my: expected an offset of 30,30"
client="$(kw_wt client "$settings")"
[ "$(cut -d' ' -f3- <<<"$client")" = "356 284" ] || kw_fail "settings client area is $client (x y w h), expected 356 x 284"
expect_fields "$settings" 3,5 5,0 10 2,0 5,0
enabled_is "$main" 0 || kw_fail "the main window stays enabled while the settings window is open"
kw_wt state "$settings" | grep -q topmost=1 || kw_fail "with Vordergrund on the settings window is not topmost"
kw_screenshot settings-open >/dev/null

# Keys on the disabled main window do nothing: a second F2 opens no second window.
key F2
sleep 0.3
[ "$(kw_wt count KadenzwachtEinst)" = 1 ] || kw_fail "a second settings window opened"

# ---- Abbrechen discards, the main window comes back enabled
kw_wt settext "$settings" 3001 '9,9' >/dev/null
kw_wt click "$settings" 3005 >/dev/null
kw_wait_until 3 window_gone "$settings" || kw_fail "\"Abbrechen\" did not close the window"
kw_wait_until 3 enabled_is "$main" 1 || kw_fail "the main window is still disabled after \"Abbrechen\""
[ "$(kw_ini_get Untergrenze)" = 3.46 ] || kw_fail "\"Abbrechen\" changed the file: Untergrenze=$(kw_ini_get Untergrenze)"
kw_log "ok: opened in place with the current values, modal; Abbrechen discards"

# ---- confirming unchanged values rounds them to what the window shows
open_settings
kw_wt click "$settings" 3004 >/dev/null
kw_wait_until 3 window_gone "$settings" || kw_fail "OK with unchanged values did not close the window"
expect_ini 3.50 5.00 10.00 2.00 5.00
kw_log "ok: 3.46 and 10.5 from the file confirmed as 3,5 and 10"

# ---- an invalid entry: warning owned by the settings window, window stays open
open_settings
kw_wt settext "$settings" 3002 '3,7' >/dev/null   # only 0,2 above 3,5
kw_wt click "$settings" 3004 >/dev/null
warning="$(kw_wt find '#32770' Kadenzwacht 5000)" || kw_fail "no warning box after an invalid entry"
dump="$(kw_wt dump "$warning")"
grep -qF "$WARNING_START" <<<"$dump" || kw_fail "the warning box does not hold the warning:"$'\n'"$dump"
grep -qF 'Messfenster 5–55 Sekunden.' <<<"$dump" || kw_fail "the warning text is incomplete:"$'\n'"$dump"
# Owned by the settings window: the box disables its owner while it is open.
enabled_is "$settings" 0 || kw_fail "the warning box is not owned by the settings window"
kw_screenshot settings-warning >/dev/null
kw_wt click "$warning" 1 >/dev/null
kw_wait_until 3 window_gone "$warning" || kw_fail "the warning box did not close"
kw_wt exists "$settings" || kw_fail "the settings window closed after an invalid entry"
expect_fields "$settings" 3,5 3,7 10 2,0 5,0
expect_ini 3.50 5.00 10.00 2.00 5.00
kw_log "ok: an invalid entry warns and keeps the window open with the user's texts"

# ---- a valid entry typed into the focused first field and confirmed with Enter
kw_wt settext "$settings" 3002 '6,0' >/dev/null
kw_wt close "$settings" >/dev/null  # the close box discards too ...
kw_wait_until 3 window_gone "$settings" || kw_fail "the close box did not close the window"
open_settings                       # ... so the next opening shows the saved values again
expect_fields "$settings" 3,5 5,0 10 2,0 5,0
# The focus is in the first field: End, three backspaces and new text replace "3,5".
key End BackSpace BackSpace BackSpace
xdotool type --delay 50 '4,2'
kw_wait_until 3 field_is "$settings" 3001 4,2 || kw_fail "typing did not reach field 3001 (the focus should start there): '$(field "$settings" 3001)'"
key Return
kw_wait_until 3 window_gone "$settings" || kw_fail "Enter in a field did not confirm the window"
expect_ini 4.20 5.00 10.00 2.00 5.00
kw_wait_until 3 enabled_is "$main" 1 || kw_fail "the main window is still disabled after OK"
kw_log "ok: typed entry in the first field, confirmed with Enter, stored and saved"

kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended during the settings tests"
kw_stop_app "$main"
kw_down

# ---- at 144 dpi the client area is 1.5 times as large; the offset stays 30 px
KW_DPI=144 kw_up
kw_start_app
main="$(kw_main_window)" || kw_fail "no main window at 144 dpi"
sleep 0.5
open_settings
read -r mx my _ _ <<<"$(kw_wt rect "$main")"
read -r sx sy _ _ <<<"$(kw_wt rect "$settings")"
[ "$sx" -eq $((mx + 30)) ] && [ "$sy" -eq $((my + 30)) ] || kw_fail "at 144 dpi the offset is $((sx - mx)),$((sy - my)), expected 30,30"
client="$(kw_wt client "$settings")"
[ "$(cut -d' ' -f3- <<<"$client")" = "534 426" ] || kw_fail "at 144 dpi the client area is $client (x y w h), expected 534 x 426"
kw_screenshot settings-144dpi >/dev/null
kw_wt click "$settings" 3005 >/dev/null
kw_wait_until 3 window_gone "$settings" || kw_fail "\"Abbrechen\" did not close the window at 144 dpi"
kw_stop_app "$main"
kw_log "ok: settings window, also at 144 dpi"

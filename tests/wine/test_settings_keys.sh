#!/usr/bin/env bash
# The settings window as a Windows user works it: it opens beside the main
# window, clear of the lamp housing and the rate number, with the first
# field's text selected; Esc cancels; every label's Alt+letter reaches its
# field (text selected) and the buttons' letters press them; a refused entry
# ("4,25", a gap under 0,3, "3,5 Silben", a pasted "3,3" in the digits-only
# field) puts the focus back in that field with its text selected; what is
# accepted ("4", 40 blanks before a number) is shown and accepted again as the
# same number.
# usage: test_settings_keys.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly WARNING_START='Bitte gültige Werte eingeben:'

# expect_focus ID WHAT: the settings window's focus is on control ID, and when
# ID is a field its whole text is selected.
expect_focus() {
  local id sel_start sel_end text
  read -r id sel_start sel_end <<<"$(kw_wt focus "$KW_SETTINGS")" || true
  [ "${id:-}" = "$1" ] || kw_fail "$2: the focus is on control '${id:-none}', expected $1"
  if [ "$sel_start" != -1 ]; then
    text="$(kw_field "$KW_SETTINGS" "$1")"
    [ "$sel_start" -eq 0 ] && [ "$sel_end" -eq "${#text}" ] ||
      kw_fail "$2: field $1 holds '$text' with the selection $sel_start-$sel_end, expected all of it selected"
  fi
}
focus_is() { [ "$(kw_wt focus "$KW_SETTINGS" | cut -d' ' -f1)" = "$1" ]; }

# refused FIELD TEXT WHAT: the text in the field, Enter; the warning shows,
# and after it the focus is back in that field with its text selected.
refused() {
  local box
  kw_set_field "$KW_SETTINGS" "$1" "$2"
  kw_focus "$KW_SETTINGS"
  kw_key Return
  box="$(kw_box Kadenzwacht)" || kw_fail "$3 ('$2' in $1) was accepted"
  kw_box_text "$box" | grep -qF "$WARNING_START" || kw_fail "the box after $3 is not the warning: $(kw_box_text "$box")"
  kw_press "$box" 1 "the warning after $3"
  kw_wait_until 3 focus_is "$(kw_field_id "$1")" || true
  expect_focus "$(kw_field_id "$1")" "after the warning about $3"
  kw_set_field "$KW_SETTINGS" "$1" "$4"  # back to a valid text
}

kw_up
kw_settings Untergrenze=3.50 Obergrenze=5.00
kw_ini_keep
kw_launch
kw_frame "$KW_CW" "$KW_CH" melody=1 rate=4.7
kw_wait_capture

# ---- placement: beside the main window, inside the work area, clear of the lamp and the number
kw_open_settings
read -r sx sy sw sh <<<"$(kw_wt rect "$KW_SETTINGS")"
read -r wx wy ww wh <<<"$(kw_wt workarea "$KW_SETTINGS")"
[ "$sx" -ge "$wx" ] && [ "$sy" -ge "$wy" ] && [ $((sx + sw)) -le $((wx + ww)) ] && [ $((sy + sh)) -le $((wy + wh)) ] ||
  kw_fail "the settings window at $sx,$sy ${sw}x$sh leaves the work area $wx,$wy ${ww}x$wh"
for role in Housing RateNumber; do
  read -r ox oy ow oh <<<"$(kw_op_rect "$role")"
  awk -v sx="$sx" -v sy="$sy" -v sw="$sw" -v sh="$sh" -v cx="$KW_CX" -v cy="$KW_CY" \
    -v x="$ox" -v y="$oy" -v w="$ow" -v h="$oh" \
    'BEGIN { x += cx; y += cy; exit !(sx >= x + w || sx + sw <= x || sy >= y + h || sy + sh <= y) }' ||
    kw_fail "the settings window at $sx,$sy ${sw}x$sh covers the main view's $role ($ox,$oy ${ow}x$oh in the client at $KW_CX,$KW_CY)"
done
kw_screenshot settings-keys-open >/dev/null
kw_log "ok: the settings window opens at $sx,$sy beside the main window, clear of the lamp housing and the number"

# ---- the first field's text is selected: typing replaces it; Esc cancels
expect_focus 3001 "at the opening"
kw_type 7
kw_wait_until 3 kw_field_is "$KW_SETTINGS" Untergrenze 7 ||
  kw_fail "typing 7 into the opened window gave '$(kw_field "$KW_SETTINGS" Untergrenze)', expected 7"
kw_key Escape
kw_wait_gone "$KW_SETTINGS" "Esc"
kw_wait_until 3 kw_enabled_is "$KW_MAIN" 1 || kw_fail "the main window is still disabled after Esc"
kw_stays 0.5 "Esc changed the settings file" kw_ini_same
# Enter on a focused "Abbrechen" presses it, not OK.
kw_open_settings
kw_set_field "$KW_SETTINGS" Untergrenze '4,0'
kw_key shift+Tab
kw_wait_until 2 focus_is "$KW_SETTINGS_CANCEL" || kw_fail "Shift+Tab from the first field did not reach Abbrechen"
kw_key Return
kw_wait_gone "$KW_SETTINGS" "Enter on Abbrechen"
kw_stays 0.5 "Enter on Abbrechen changed the settings file" kw_ini_same
kw_log "ok: the first field's text selected at the opening; Esc and Enter on Abbrechen close without saving"

# ---- every label's letter reaches its field, the buttons' letters press them
kw_open_settings
for pair in g:3001 b:3002 m:3003 l:3006 v:3001 i:3007 n:3006; do
  kw_key "alt+${pair%%:*}"
  kw_wait_until 2 focus_is "${pair#*:}" || true
  expect_focus "${pair#*:}" "Alt+${pair%%:*}"
done
kw_key alt+a
kw_wait_gone "$KW_SETTINGS" "Alt+A (Abbrechen)"
kw_ini_untouched "Alt+A"
kw_open_settings
kw_set_field "$KW_SETTINGS" Obergrenze '5,5'
kw_key alt+o
kw_wait_gone "$KW_SETTINGS" "Alt+O (OK)"
kw_expect_ini Obergrenze=5.50 -- "after Alt+O"
kw_log "ok: Alt+G B M L V I N reach their fields, Alt+A cancels, Alt+O confirms"

# ---- refused entries: the warning, then the focus in that field
kw_open_settings
refused Obergrenze '4,25' "two decimals" '5,5'
refused Obergrenze '3,75' "a gap of 0,25" '5,5'
refused Untergrenze '3,5 Silben' "a number with a word" '3,5'
refused MelodieUnten '1e1' "an exponent" '2,0'
refused Messfenster '3,3' "a pasted decimal in the window field" '10'
kw_log "ok: refused entries warn and give the focus back to their field, its text selected"

# ---- accepted entries come back as shown and are accepted again
kw_set_field "$KW_SETTINGS" Untergrenze '4'
kw_set_field "$KW_SETTINGS" MelodieOben "$(printf '%40s' '')6,5"
kw_key Return
kw_wait_gone "$KW_SETTINGS" "Enter with 4 and a blank-led 6,5"
kw_expect_ini Untergrenze=4.00 MelodieOben=6.50 -- "after 4 and 40 blanks before 6,5"
kw_open_settings
kw_expect_fields "$KW_SETTINGS" Untergrenze=4,0 Obergrenze=5,5 MelodieOben=6,5
kw_key Return
kw_wait_gone "$KW_SETTINGS" "Enter on the values as shown (4,0 must be accepted again)"
kw_expect_ini Untergrenze=4.00 Obergrenze=5.50 MelodieOben=6.50 -- "after confirming what the window showed"
kw_log "ok: 4 is shown as 4,0 and accepted again; 40 leading blanks are read"

kw_alive "during the settings key tests"
kw_quit

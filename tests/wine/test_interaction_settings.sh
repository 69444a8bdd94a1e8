#!/usr/bin/env bash
# The settings window: F2 opens "Einstellungen" with a 356 x 342 client area
# (its place beside the main window: test_settings_keys.sh), the current values in the fields,
# the focus in the first field and the main window disabled. A valid entry
# (typed, confirmed with Enter) is stored and saved; an invalid one shows the
# warning owned by the settings window and keeps the window open with the
# user's texts; "Abbrechen" discards. Values with more decimals from the file
# are shown in one-decimal form and saved so when confirmed unchanged.
# usage: test_interaction_settings.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly WARNING_START='Bitte gültige Werte eingeben:'

# expect_fields U O M MU MO: the five fields of the settings window.
expect_fields() {
  kw_expect_fields "$KW_SETTINGS" "Untergrenze=$1" "Obergrenze=$2" "Messfenster=$3" "MelodieUnten=$4" "MelodieOben=$5"
}
# expect_ini U O M MU MO as the file writes them.
expect_ini() {
  kw_expect_ini "Untergrenze=$1" "Obergrenze=$2" "Messfenster=$3" "MelodieUnten=$4" "MelodieOben=$5"
}

# open_sized W H: F2 opens the settings window with a client area of W x H.
open_sized() {
  local client
  kw_open_settings
  client="$(kw_wt client "$KW_SETTINGS")"
  [ "$(cut -d' ' -f3- <<<"$client")" = "$1 $2" ] || kw_fail "settings client area is $client (x y w h), expected $1 x $2"
}

cancel() {  # WHAT: "Abbrechen" closes the window, the main window is enabled again
  kw_wt click "$KW_SETTINGS" "$KW_SETTINGS_CANCEL" >/dev/null
  kw_wait_gone "$KW_SETTINGS" "\"Abbrechen\"$1"
  kw_wait_until 3 kw_enabled_is "$KW_MAIN" 1 || kw_fail "the main window is still disabled after \"Abbrechen\"$1"
}

KW_DPI=96 kw_up
# Values from the file with more decimals than the window shows.
kw_settings Untergrenze=3.46 Messfenster=10.50
kw_launch
kw_wait_capture

# ---- opening: size, values, modality
open_sized 356 342
expect_fields 3,5 5,0 10 2,0 5,0
kw_enabled_is "$KW_MAIN" 0 || kw_fail "the main window stays enabled while the settings window is open"
kw_topmost_is "$KW_SETTINGS" 1 || kw_fail "with Vordergrund on the settings window is not topmost"
kw_screenshot settings-open >/dev/null

# Keys on the disabled main window do nothing: a second F2 opens no second window.
kw_key F2
kw_stays 0.5 "a second settings window opened" kw_count_is KadenzwachtEinst 1

# ---- Abbrechen discards, the main window comes back enabled
kw_set_field "$KW_SETTINGS" Untergrenze '9,9'
cancel ""
kw_ini_is Untergrenze 3.46 || kw_fail "\"Abbrechen\" changed the file: Untergrenze=$(kw_ini_get Untergrenze)"
kw_log "ok: opened with the current values, modal; Abbrechen discards"

# ---- confirming unchanged values rounds them to what the window shows
kw_open_settings
kw_wt click "$KW_SETTINGS" "$KW_SETTINGS_OK" >/dev/null
kw_wait_gone "$KW_SETTINGS" "OK with unchanged values"
expect_ini 3.50 5.00 10.00 2.00 5.00
kw_log "ok: 3.46 and 10.5 from the file confirmed as 3,5 and 10"

# ---- an invalid entry: warning owned by the settings window, window stays open
kw_open_settings
kw_set_field "$KW_SETTINGS" Obergrenze '3,7'   # only 0,2 above 3,5
kw_wt click "$KW_SETTINGS" "$KW_SETTINGS_OK" >/dev/null
warning="$(kw_box Kadenzwacht)" || kw_fail "no warning box after an invalid entry"
text="$(kw_box_text "$warning")"
grep -qF "$WARNING_START" <<<"$text" || kw_fail "the warning box does not hold the warning:"$'\n'"$text"
grep -qF 'Messfenster 5–55 Sekunden.' <<<"$text" || kw_fail "the warning text is incomplete:"$'\n'"$text"
# Owned by the settings window: the box disables its owner while it is open.
kw_enabled_is "$KW_SETTINGS" 0 || kw_fail "the warning box is not owned by the settings window"
kw_screenshot settings-warning >/dev/null
kw_press "$warning" 1 "the warning box"
kw_wt exists "$KW_SETTINGS" || kw_fail "the settings window closed after an invalid entry"
expect_fields 3,5 3,7 10 2,0 5,0
expect_ini 3.50 5.00 10.00 2.00 5.00
kw_log "ok: an invalid entry warns and keeps the window open with the user's texts"

# ---- a valid entry typed into the focused first field and confirmed with Enter
kw_set_field "$KW_SETTINGS" Obergrenze '6,0'
kw_wt close "$KW_SETTINGS" >/dev/null  # the close box discards too ...
kw_wait_gone "$KW_SETTINGS" "the close box"
kw_open_settings                       # ... so the next opening shows the saved values again
expect_fields 3,5 5,0 10 2,0 5,0
# The focus is in the first field: End, three backspaces and new text replace "3,5".
kw_key End BackSpace BackSpace BackSpace
kw_type '4,2'
kw_wait_until 3 kw_field_is "$KW_SETTINGS" Untergrenze 4,2 ||
  kw_fail "typing did not reach the field Untergrenze (the focus should start there): '$(kw_field "$KW_SETTINGS" Untergrenze)'"
kw_key Return
kw_wait_gone "$KW_SETTINGS" "Enter in a field (confirming the window)"
expect_ini 4.20 5.00 10.00 2.00 5.00
kw_wait_until 3 kw_enabled_is "$KW_MAIN" 1 || kw_fail "the main window is still disabled after OK"
kw_log "ok: typed entry in the first field, confirmed with Enter, stored and saved"

kw_alive "during the settings tests"
kw_quit
kw_down

# ---- at 144 dpi the client area is 1.5 times as large
KW_DPI=144 kw_up
kw_launch "at 144 dpi"
kw_wait_capture
open_sized 534 513
kw_screenshot settings-144dpi >/dev/null
cancel " at 144 dpi"
kw_quit
kw_log "ok: settings window, also at 144 dpi"

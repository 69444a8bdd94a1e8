#!/usr/bin/env bash
# The about box names the product, its version and its makers, and no web
# address: the project has none, and a made-up one would send the reader
# nowhere.
# usage: test_about_box.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"

kw_up
kw_settings
kw_launch
# "Über die Kadenzwacht" is the third entry from the bottom of the menu.
kw_open_menu >/dev/null
kw_key Up Up Up Return
about="$(kw_box 'Über die Kadenzwacht')" || kw_fail "no about box after choosing its menu entry"
dump="$(kw_wt dump "$about")"
grep -q 'Ampel für Sprechtempo und Sprechmelodie' <<<"$dump" || kw_fail "the about box lacks its content:"$'\n'"$dump"
grep -q 'Kadenzwacht-Projekt' <<<"$dump" || kw_fail "the about box does not name its makers:"$'\n'"$dump"
for absent in example http www Kontakt SysLink; do
  ! grep -qi "$absent" <<<"$dump" || kw_fail "the about box still shows '$absent':"$'\n'"$dump"
done
kw_screenshot about-box >/dev/null
kw_press "$about" 8 "the about box"
kw_log "ok: the about box names no address"
kw_quit

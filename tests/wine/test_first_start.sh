#!/usr/bin/env bash
# First start without a settings file: the main window's class, title and
# default size at 96 and 144 dpi, always on top; closing it writes the settings file as
# UTF-16 with all keys in their order and format. A device name outside
# the ANSI code page, put into the file beforehand, survives a start and a save.
# usage: test_first_start.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"

expect_bom() {
  local bom
  bom="$(head -c 2 "$(kw_ini_path)" | od -An -tx1 | tr -d ' ')"
  [ "$bom" = fffe ] || kw_fail "settings file should start with the UTF-16LE BOM ff fe, starts with '$bom'"
}

# The keys in the order of writing, each line matched as a whole: the
# defaults as written, the window's edges as whole numbers.
expect_saved_keys() {
  local mikrofon="$1" text keys key
  text="$(kw_ini_text)" || kw_fail "no settings file at $(kw_ini_path)"
  keys="$(grep -o '^[A-Za-z]*=' <<<"$text" | tr -d '=' | tr '\n' ' ')"
  [ "$keys" = "${KW_INI_KEYS[*]} " ] || kw_fail "keys in the file: '$keys'"$'\n'"$text"
  local expected=('^\[Ampel\]$' '^Mikrofon=')
  for key in Untergrenze Obergrenze Messfenster Vordergrund MelodieUnten MelodieOben MelodieAnzeigen; do
    expected+=("^$key=${KW_INI_DEFAULTS[$key]//./\\.}\$")
  done
  for key in X Y B H; do expected+=("^$key=-?[0-9]+\\.00\$"); done
  local pattern
  for pattern in "${expected[@]}"; do
    grep -Eq "$pattern" <<<"$text" || kw_fail "no line matching $pattern in the settings file:"$'\n'"$text"
  done
  [ "$(kw_ini_get Mikrofon)" = "$mikrofon" ] || kw_fail "Mikrofon reads '$(kw_ini_get Mikrofon)', expected '$mikrofon'"
}

# The saved rectangle is the window's outer rectangle: its size is the window size.
expect_saved_size() {
  local w="$1" h="$2" x y b bottom
  x="$(kw_ini_get X)"; y="$(kw_ini_get Y)"; b="$(kw_ini_get B)"; bottom="$(kw_ini_get H)"
  [ $((${b%.00} - ${x%.00})) -eq "$w" ] && [ $((${bottom%.00} - ${y%.00})) -eq "$h" ] ||
    kw_fail "saved rectangle X=$x Y=$y B=$b H=$bottom is not $w x $h"
}

first_start_at_dpi() {
  local dpi="$1" w="$2" h="$3" hwnd rect
  KW_DPI="$dpi" kw_up
  [ ! -e "$(kw_ini_path)" ] || kw_fail "the fresh prefix already has a settings file"
  kw_launch "(class KadenzwachtWnd, title Kadenzwacht) within 10 s"
  hwnd="$KW_MAIN"
  rect="$(kw_wt rect "$hwnd")"
  [ "$(cut -d' ' -f3- <<<"$rect")" = "$w $h" ] || kw_fail "at $dpi dpi the window is $rect (x y w h), expected $w x $h"
  [ "$(kw_wt count KadenzwachtWnd)" = 1 ] || kw_fail "more than one main window"
  # "Immer im Vordergrund" is on by default.
  kw_topmost_is "$hwnd" 1 || kw_fail "the window is not topmost: $(kw_wt state "$hwnd")"
  kw_screenshot "first-start-${dpi}dpi" >/dev/null
  kw_quit
  expect_bom
  expect_saved_keys ""
  expect_saved_size "$w" "$h"
  kw_log "ok: first start at $dpi dpi: $w x $h, settings file written"
}

device_name_survives() {
  # Not connected here: the program records from the default device and keeps the name.
  local name="Studio-Mikrofon Ω (USB) – Grün"
  KW_DPI=96 kw_up
  # All keys in their order: a save replaces values in place and keeps the lines' order.
  kw_settings "Mikrofon=$name"
  kw_launch "with a settings file present"
  kw_wait_capture
  kw_quit
  expect_bom
  expect_saved_keys "$name"
  kw_log "ok: device name '$name' survived a start and a save"
}

first_start_at_dpi 96 520 380
kw_down
first_start_at_dpi 144 780 570
kw_down
device_name_survives

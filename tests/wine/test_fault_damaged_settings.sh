#!/usr/bin/env bash
# Damaged settings files, each put in place before a start: the program starts
# (window up, alive) with repaired values, shows the switches it read (always
# on top or not), and closing it writes all keys with well-formed values:
# numbers with two decimals, the repaired values, the device name cut to 255
# characters.
#   garbage  binary garbage with NUL bytes, CRs and brackets, no section at all
#   values   an ANSI (CP1252) file: "nan", "1e999", "-1e999", "-0", "0x10",
#            "inf", and a device name of 300 characters with umlauts
#   layout   a UTF-16 file: keys repeated with different values, one value on
#            a line of 1 MB, a key in other letter case, stray blanks
# usage: test_fault_damaged_settings.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# 300 characters, all in CP1252; the first 255 are what the program can hold.
# (Substrings count characters in the UTF-8 locale the harness sets.)
LONG_NAME="$(printf 'Mikrofon Grün für Überlänge %03d – ' $(seq 1 9))"
LONG_NAME="${LONG_NAME:0:300}"
NAME_CUT="${LONG_NAME:0:255}"
[ "${#LONG_NAME}" = 300 ] || kw_die "the long device name has ${#LONG_NAME} characters"

# ---------------------------------------------------------------- fixtures

write_garbage() {  # FILE: 8 KB of fixed pseudo-random bytes
  LC_ALL=C awk 'BEGIN { srand(20261222); for (i = 0; i < 8192; i++) printf "%c", int(rand() * 256) }' >"$1"
}

write_values() {  # FILE, in the ANSI code page with CRLF
  printf '%s\r\n' '[Ampel]' 'Untergrenze=nan' 'Obergrenze=1e999' 'Messfenster=0x10' 'Vordergrund=-0' \
    'MelodieUnten=inf' 'MelodieOben=-0' 'MelodieAnzeigen=nan' "Mikrofon=$LONG_NAME" \
    'X=1e999' 'Y=-1e999' 'B=0x10' 'H=-0' | iconv -f UTF-8 -t CP1252 >"$1"
}

write_layout() {  # FILE, UTF-16LE with BOM
  # The first of two equal keys counts; a value longer than 63 characters is
  # cut on reading, so only "6.000…" reaches the program.
  local megabyte
  megabyte="$(head -c 1048576 /dev/zero | tr '\0' '0')"
  {
    printf '\xff\xfe'
    printf '%s\r\n' '; Kommentar' '' '[Ampel]' 'Untergrenze=4.2' 'Untergrenze=6' "Obergrenze=6.$megabyte" \
      'Obergrenze=12' 'messfenster = 55 ' 'Messfenster=5' 'Vordergrund=0' 'Vordergrund=1' \
      'MelodieUnten=3' 'MelodieUnten=0.1' 'MelodieOben=3' 'MelodieAnzeigen=' 'Mikrofon=' 'Mikrofon=KW-Mikrofon' \
      'X=8.75' 'X=100' 'Y=-5.5' 'B=600' 'H=500' | iconv -f UTF-8 -t UTF-16LE
  } >"$1"
}

# ---------------------------------------------------------------- reading the result

# The file as UTF-8 text without CRs and NULs, whatever its encoding.
ini_text_any() {
  local f="$1"
  if [ "$(head -c 2 "$f" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$f" | tr -d '\r'
  else
    tr -d '\r\000' <"$f" | iconv -c -f CP1252 -t UTF-8
  fi
}

# The key=value lines of the first [Ampel] section (the one the profile layer reads).
ampel_lines() {
  awk '/^\[/ { if (seen) exit; inside = ($0 == "[Ampel]"); if (inside) seen = 1; next } inside && /=/' <<<"$1"
}

# first_value LINES KEY: the value of the first line of KEY (letter case ignored).
first_value() {
  awk -v key="$2" 'BEGIN { key = tolower(key) }
    { k = substr($0, 1, index($0, "=") - 1) } tolower(k) == key { print substr($0, index($0, "=") + 1); exit }' <<<"$1"
}

# check_saved NAME EXPECTED...: EXPECTED is one "KEY=VALUE" per key, VALUE an
# extended regular expression for the whole value.
check_saved() {
  local name="$1" text lines key want got
  shift
  text="$(ini_text_any "$(kw_ini_path)")" || kw_fail "$name: no settings file after closing"
  cp "$(kw_ini_path)" "$KW_ARTEFACTS/damaged-settings-$name.ini"
  lines="$(ampel_lines "$text")"
  for want in "$@"; do
    key="${want%%=*}"
    got="$(first_value "$lines" "$key")"
    grep -q "^$key=" <<<"$lines" || grep -qi "^$key=" <<<"$lines" || kw_fail "$name: no key $key in [Ampel]:"$'\n'"$lines"
    [[ "$got" =~ ^${want#*=}$ ]] || kw_fail "$name: $key='$got', expected /${want#*=}/"$'\n'"$lines"
  done
}

# ---------------------------------------------------------------- one start

# run_case NAME WRITER TOPMOST [W H]: the file in place, a start, checks of
# the running program (the window size when given), a close with exit code 0.
run_case() {
  local name="$1" writer="$2" topmost="$3" size="${4:-}" f
  f="$(kw_ini_path)"
  mkdir -p "$(dirname "$f")"
  rm -f "$f"
  "$writer" "$f"
  kw_launch "with the damaged settings file $name"
  kw_wait_capture  # capture, ticks and paints with the values read
  kw_alive "after starting with the damaged settings file $name"
  kw_topmost_is "$KW_MAIN" "$topmost" || kw_fail "$name: always on top should be $topmost: $(kw_wt state "$KW_MAIN")"
  kw_no_boxes "with the damaged settings file $name"
  if [ -n "$size" ]; then
    [ "$(kw_wt rect "$KW_MAIN" | cut -d' ' -f3-)" = "$size" ] ||
      kw_fail "$name: the window is $(kw_wt rect "$KW_MAIN") (x y w h), expected the size $size from the file"
  fi
  kw_screenshot "damaged-settings-$name" >/dev/null
  kw_quit
}

readonly NUM='-?[0-9]+\.[0-9]{2}'
kw_up

run_case garbage write_garbage 1
check_saved garbage 'Untergrenze=3\.50' 'Obergrenze=5\.00' 'Messfenster=10\.00' 'Vordergrund=1\.00' \
  'MelodieUnten=2\.00' 'MelodieOben=5\.00' 'MelodieAnzeigen=1\.00' 'Mikrofon=' "X=$NUM" "Y=$NUM" "B=$NUM" "H=$NUM" 'MikrofonId='
kw_log "ok: binary garbage: defaults, all keys written"

# nan and inf are no numbers (0), 1e999 is out of range, 0x10 reads as 0 and
# -0 is exactly 0: every bound repaired, both switches off; the edges are held
# in 32 bits, and the window, finding no usable rectangle, takes its default place.
run_case values write_values 0 "520 380"
check_saved values 'Untergrenze=3\.50' 'Obergrenze=5\.00' 'Messfenster=10\.00' 'Vordergrund=0\.00' \
  'MelodieUnten=2\.00' 'MelodieOben=5\.00' 'MelodieAnzeigen=0\.00' "Mikrofon=$NAME_CUT" \
  "X=$NUM" "Y=$NUM" "B=$NUM" "H=$NUM" 'MikrofonId='
kw_log "ok: nan, 1e999, -0, 0x10, inf repaired, device name cut to 255 characters"

# X=8.75 counts as 8 and the first X wins: 600 - 8 by 500 - (-5).
run_case layout write_layout 0 "592 505"
check_saved layout 'Untergrenze=4\.20' 'Obergrenze=6\.00' 'Messfenster=55\.00' 'Vordergrund=0\.00' \
  'MelodieUnten=3\.00' 'MelodieOben=6\.00' 'MelodieAnzeigen=1\.00' 'Mikrofon=' "X=$NUM" "Y=$NUM" "B=$NUM" "H=$NUM" 'MikrofonId='
kw_log "ok: repeated keys (the first counts), a 1 MB line, other letter case"

kw_log "ok: three damaged settings files: program started, values repaired, all keys saved"

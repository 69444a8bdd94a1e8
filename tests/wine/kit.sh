# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables are set here for the tests that source the kit
# The Wine test kit: what the tests of kadenzwacht.exe do again and again, on
# top of the environment in harness.sh. A test starts with
#
#   source "$(dirname "$0")/kit.sh" "$@"
#
# which sets the shell options, loads the harness and takes the paths of the
# program, the window helper and the layout printer from the arguments.
# Names: KW_MAIN is the main window (kw_launch), KW_SETTINGS the settings
# window (kw_open_settings); functions that end a test on a failed check take a
# WHAT that their message names.

set -eEuo pipefail
# A command that fails outside a check ends the test through set -e; this says
# which one and where (inner first, then its callers), instead of nothing.
trap 'kw_log "ERROR: \"$BASH_COMMAND\" failed with exit code $? at ${BASH_SOURCE[0]:-$0}:$LINENO"' ERR
KW_KIT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/wine/harness.sh
source "$KW_KIT_DIR/harness.sh"

# ---------------------------------------------------------------- keys

# kw_key KEYS...: xdotool key names ("space", "shift+F10", "Down Right").
kw_key() { xdotool key --clearmodifiers "$@"; }
# kw_type TEXT: types into the window that has the focus.
kw_type() { xdotool type --delay 50 "$1"; }
# kw_hold KEY SECONDS: holds KEY down (the display's auto-repeat runs meanwhile).
# (How long it is held is the point: a span of time, no state.)
kw_hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# ---------------------------------------------------------------- windows

# kw_focus HWND: brings the window to the front and waits (up to 5 s) until it
# is the foreground window, so that the keys that follow reach it: under load
# the display can take a moment to hand the focus over, and a key sent before
# that goes nowhere.
kw_in_front() { kw_wt state "$1" | grep -q 'foreground=1'; }
kw_focus() {
  local hwnd="$1"
  kw_front_now() { kw_wt foreground "$hwnd" >/dev/null 2>&1 || true; kw_in_front "$hwnd"; }
  kw_wait_until 5 kw_front_now || kw_log "note: window $hwnd is not in front after 5 s"
}
kw_gone() { ! kw_wt exists "$1"; }
kw_shown() { kw_wt state "$1" | grep -q 'visible=1'; }
kw_enabled_is() { kw_wt state "$1" | grep -q "enabled=$2"; }  # HWND 0|1
kw_topmost_is() { kw_wt state "$1" | grep -q "topmost=$2"; }  # HWND 0|1
kw_count_is() { [ "$(kw_wt count "$1")" = "$2" ]; }           # CLASS N

# kw_wait_for WHAT SECONDS COMMAND...: waits until COMMAND holds; fails
# naming WHAT it waited for when it does not within SECONDS.
kw_wait_for() {
  local what="$1" seconds="$2"
  shift 2
  kw_wait_until "$seconds" "$@" || kw_fail "waited $seconds s for $what in vain"
}

# kw_wait_gone HWND WHAT [SECONDS]: fails when the window is still there.
kw_wait_gone() { kw_wait_until "${3:-3}" kw_gone "$1" || kw_fail "$2 did not close"; }

# kw_alive WHEN: fails when the program has ended ("during the test", …).
kw_alive() { kw_pid_alive "$KW_APP_PID" || kw_fail "kadenzwacht.exe ended $1"; }

# kw_launch [WHAT]: starts the program and waits for its main window (KW_MAIN),
# brings it to the front and measures its client area (kw_client).
kw_launch() {
  kw_start_app
  KW_MAIN="$(kw_main_window)" || kw_fail "no main window${1:+ $1}"
  # Found while it is being made, the window has no rectangles yet: it is
  # used once it is shown.
  kw_wait_for "the main window to be shown${1:+ $1}" 10 kw_shown "$KW_MAIN"
  kw_focus "$KW_MAIN"
  kw_client "$KW_MAIN"
}

# kw_quit: closes the main window; the program must end with exit code 0.
kw_quit() { kw_stop_app "$KW_MAIN"; }

# kw_open_menu: Shift+F10 on the main window; prints the menu's hwnd.
kw_open_menu() {
  # A menu that is still closing would pass for the new one.
  kw_wait_for "the last menu to close" 3 kw_no_menu
  kw_key shift+F10
  # The menu lists the microphones, which the program asks the system for
  # first: on a busy machine that takes seconds.
  kw_wt find '#32768' '*' 10000 || kw_fail "Shift+F10 opened no menu within 10 s"
}

# kw_menu_choose LABEL [ENTRY]: opens the context menu and chooses the entry
# whose label (before its key hint) is LABEL, where the core's menu has it
# (kw_layout prints the rows), so that a new row moves no test; for a submenu,
# its entry labelled ENTRY among the core's own ("Windows-Standard"). Keys:
# Down selects the first row of a menu opened by key, separators are skipped,
# Right opens a submenu at its first entry.
kw_menu_choose() {
  local row k
  kw_menu_rows
  row="$(kw_menu_row menu "$1")" || kw_die "the core's menu has no entry \"$1\""
  kw_open_menu >/dev/null
  for ((k = 0; k <= row; k++)); do kw_key Down; done
  if [ $# -lt 2 ]; then kw_key Return; return; fi
  kw_open_submenu "$1"
  row="$(kw_menu_row submenu "$2")" || kw_die "the core's submenu \"$1\" has no entry \"$2\""
  for ((k = 0; k < row; k++)); do kw_key Down; done
  kw_key Return
}
# kw_open_submenu LABEL: Right on the selected row, which opens its submenu.
kw_open_submenu() {
  local menus
  menus="$(kw_wt menus | wc -l)"
  kw_key Right
  kw_wait_for "the submenu \"$1\" to open" 5 kw_menus_more_than "$menus"
}
kw_menus_more_than() { [ "$(kw_wt menus | wc -l)" -gt "$1" ]; }
kw_no_menu() { [ -z "$(kw_wt menus)" ]; }
# kw_menu_row TAG LABEL: the entry's place among the rows of kw_layout's TAG
# lines (for the default state) that keys can select; separators are not.
kw_menu_row() {
  kw_menu_rows
  awk -F'\t' -v tag="$1" -v l="$2" '$1 == tag && $3 != "separator" { if ($4 == l) { print n; found = 1; exit } n++ }
    END { exit !found }' <<<"$KW_MENU_ROWS"
}

# kw_menu_rows: KW_MENU_ROWS, the core's rows as kw_layout prints them (once;
# a call inside $(…) keeps them only there).
kw_menu_rows() {
  [ -n "${KW_MENU_ROWS:-}" ] || KW_MENU_ROWS="$(wine "$KW_LAYOUT" 100 100 </dev/null 2>/dev/null | tr -d '\r' | grep -E '^(sub)?menu')"
  [ -n "$KW_MENU_ROWS" ] || kw_die "kw_layout printed no menu rows"
}

# kw_choose_microphone NAME [TRIES]: the devices stand in the submenu in an
# order that differs at each start, after the core's own entries: picks them
# one after the other until the settings file names NAME.
kw_choose_microphone() {
  local name="$1" tries="${2:-7}" row first k j
  kw_menu_rows
  row="$(kw_menu_row menu Mikrofon)" || kw_die "the core's menu has no entry Mikrofon"
  first="$(awk -F'\t' '$1 == "submenu" && $3 != "separator"' <<<"$KW_MENU_ROWS" | wc -l)"
  for ((k = 0; k < tries; k++)); do
    kw_focus "$KW_MAIN"
    kw_open_menu >/dev/null
    for ((j = 0; j <= row; j++)); do kw_key Down; done
    kw_open_submenu Mikrofon
    for ((j = 0; j < first + k; j++)); do kw_key Down; done
    kw_key Return
    kw_wait_for "the menu to close after a choice" 2 kw_no_menu
    if kw_wait_until 1 kw_microphone_saved "$name"; then return 0; fi
  done
  kw_fail "no entry of the microphone submenu saved '$name' (last: '$(kw_saved_microphone)')"
}
# kw_saved_microphone: the saved name as the program reads it: one pair of
# enclosing quotes removed.
kw_saved_microphone() {
  local v
  v="$(kw_ini_get Mikrofon)"
  if [ "${#v}" -ge 2 ] && [ "${v:0:1}" = '"' ] && [ "${v: -1}" = '"' ]; then v="${v:1:${#v}-2}"; fi
  printf '%s' "$v"
}
kw_microphone_saved() { [ "$(kw_saved_microphone)" = "$1" ]; }

# ---------------------------------------------------------------- message boxes

# kw_box TITLE [MS]: prints the hwnd of the message box (class #32770) with
# that title; non-zero when none shows within MS (5000).
kw_box() { kw_wt find '#32770' "$1" "${2:-5000}"; }

# kw_no_box_within TITLE [MS]: true when no box of that title shows within MS (1000).
kw_no_box_within() { ! kw_wt find '#32770' "$1" "${2:-1000}" >/dev/null; }

# kw_no_boxes WHEN: fails when any message box is open.
kw_no_boxes() { kw_count_is '#32770' 0 || kw_fail "a message box appeared $1: $(kw_wt list | grep '#32770')"; }

# kw_box_text HWND: the box's message (the Static with id 65535), line by line.
kw_box_text() {
  kw_wt dump "$1" | awk -F'\t' '$1 == 65535 && $2 == "Static" { print $3; on = 1; next } /^[0-9-]+\t/ { on = 0 } on'
}

# kw_press HWND ID WHAT: presses a button of the window (IDOK 1, IDCANCEL 2,
# IDYES 6, IDNO 7; the task dialog's Close 8) and waits until the window closes.
# A box is found as soon as its window exists, its buttons may come a moment
# later; the click is posted once.
kw_press() {
  kw_wait_until 5 kw_wt click "$1" "$2" || kw_fail "no button $2 in $3"
  kw_wait_gone "$1" "$3 (button $2)"
}

# ---------------------------------------------------------------- calibration

readonly KW_CALIBRATION_PROMPT=Kalibrieren
readonly KW_CALIBRATION_RESULT='Kalibrierung abgeschlossen'

# kw_calibration_prompt: F3; prints the hwnd of the prompt.
kw_calibration_prompt() {
  kw_key F3
  kw_box "$KW_CALIBRATION_PROMPT" || kw_fail "F3 showed no box titled \"$KW_CALIBRATION_PROMPT\""
}

# kw_calibration_start: F3 and OK: the calibration runs from now on.
kw_calibration_start() {
  local prompt
  prompt="$(kw_calibration_prompt)"
  kw_press "$prompt" 1 "the calibration prompt"
}

# kw_calibration_result [MS]: prints the hwnd of the result box (within MS, 40000).
kw_calibration_result() { kw_box "$KW_CALIBRATION_RESULT" "${1:-40000}"; }

# kw_read_proposal TEXT: the numbers of a result box's text, decimal points:
# KW_LO KW_HI (tempo) and KW_MLO KW_MHI (melody; empty for a tempo-only proposal).
kw_read_proposal() {
  local text="$1"
  [[ "$text" == "Gemessenes Normaltempo: "* ]] || kw_fail "the result text does not start with the measured tempo:"$'\n'"$text"
  grep -q 'Vorschlag' <<<"$text" || kw_fail "the result text holds no proposal:"$'\n'"$text"
  [[ "$text" == *"Übernehmen?" ]] || kw_fail "the result text does not end with the question:"$'\n'"$text"
  KW_LO="" KW_HI="" KW_MLO="" KW_MHI=""
  if grep -q 'Vorschlag „lebendig“' <<<"$text"; then
    read -r KW_LO KW_HI <<<"$(kw_range_after "$text" 'Vorschlag grüner Bereich:')"
    read -r KW_MLO KW_MHI <<<"$(kw_range_after "$text" 'Vorschlag „lebendig“:')"
    [ -n "$KW_MLO" ] && [ -n "$KW_MHI" ] || kw_fail "no melody range readable in:"$'\n'"$text"
  else
    read -r KW_LO KW_HI <<<"$(kw_range_after "$text" 'Vorschlag für den grünen Bereich:')"
  fi
  [ -n "$KW_LO" ] && [ -n "$KW_HI" ] || kw_fail "no tempo range readable in:"$'\n'"$text"
}
# kw_range_after TEXT LABEL: "A B" from "LABEL A bis B", decimal commas made points.
kw_range_after() {
  grep -o "$2 [0-9]*,[0-9] bis [0-9]*,[0-9]" <<<"$1" | head -n 1 | sed "s/^$2 //; s/ bis / /; s/,/./g" || true
}

# ---------------------------------------------------------------- the analyser

# kw_require_analyser: the native command-line analyser (KW_ANALYSE, else
# build/native) into KW_ANALYSER; a test that compares with it cannot run
# without it and fails here, before anything starts.
kw_require_analyser() {
  local root candidate
  root="$(cd "$KW_KIT_DIR/../.." && pwd)"
  candidate="${KW_ANALYSE:-$root/build/native/cli/kadenzwacht-analyse}"
  [ -x "$candidate" ] || kw_die "this test compares with the native analyser kadenzwacht-analyse, and there is none at" \
    "$candidate: build it (ninja -C build/native kadenzwacht-analyse) or point KW_ANALYSE at it"
  KW_ANALYSER="$candidate"
}

# kw_analyser_proposal WAV: the analyser's calibration proposal for the whole
# recording: A_LO A_HI and, when it measured the melody, A_MLO A_MHI (else empty).
kw_analyser_proposal() {
  local line out="$KW_RUN/analyser-proposal.txt"
  [ -n "${KW_ANALYSER:-}" ] || kw_die "kw_analyser_proposal needs kw_require_analyser first"
  "$KW_ANALYSER" --kalibrieren 0 --antwort ja "$1" >/dev/null 2>"$out" || kw_fail "the analyser failed on $1"
  line="$(grep '^Vorschlag: ' "$out")" || kw_fail "the analyser proposed nothing:"$'\n'"$(cat "$out")"
  A_LO="$(sed -n 's/.* Untergrenze=\([^ ]*\).*/\1/p' <<<"$line")"
  A_HI="$(sed -n 's/.* Obergrenze=\([^ ]*\).*/\1/p' <<<"$line")"
  A_MLO="$(sed -n 's/.* MelodieUnten=\([^ ]*\).*/\1/p' <<<"$line")"
  A_MHI="$(sed -n 's/.* MelodieOben=\([^ ]*\).*/\1/p' <<<"$line")"
  kw_log "analyser proposes tempo $A_LO – $A_HI, melody ${A_MLO:-none} – ${A_MHI:-none}"
}

# ---------------------------------------------------------------- settings file

# The keys of section [Ampel] in the order the program writes them, and the
# values of a first start (X Y B H = 0: no saved place, the default one).
readonly KW_INI_KEYS=(Untergrenze Obergrenze Messfenster Vordergrund MelodieUnten MelodieOben MelodieAnzeigen
  Mikrofon X Y B H MikrofonId AehAnzeigen Verlauf)
declare -grA KW_INI_DEFAULTS=([Untergrenze]=3.50 [Obergrenze]=5.00 [Messfenster]=10.00 [Vordergrund]=1.00
  [MelodieUnten]=2.00 [MelodieOben]=5.00 [MelodieAnzeigen]=1.00 [Mikrofon]='' [X]=0.00 [Y]=0.00 [B]=0.00 [H]=0.00
  [MikrofonId]='' [AehAnzeigen]=1.00 [Verlauf]=0.00)

# kw_settings [KEY=VALUE...]: writes the settings file (UTF-16LE with BOM, CRLF)
# with all keys in their order: the given values, the defaults for the rest.
kw_settings() {
  local -A given=()
  local pair key ini_lines=("[Ampel]")
  for pair in "$@"; do
    key="${pair%%=*}"
    [ -n "${KW_INI_DEFAULTS[$key]+set}" ] || kw_die "kw_settings: no settings key $key"
    given[$key]="${pair#*=}"
  done
  for key in "${KW_INI_KEYS[@]}"; do
    if [ -n "${given[$key]+set}" ]; then ini_lines+=("$key=${given[$key]}"); else ini_lines+=("$key=${KW_INI_DEFAULTS[$key]}"); fi
  done
  kw_ini_write "${ini_lines[@]}"
}

kw_ini_is() { [ "$(kw_ini_get "$1" 2>/dev/null)" = "$2" ]; }  # KEY VALUE

# kw_expect_ini KEY=VALUE... [-- WHEN]: each key holds exactly that value (waits
# up to 10 s for the program's write: a machine busy to the last cycle can
# keep the program from it for seconds).
kw_expect_ini() {
  local pair when=""
  local pairs=()
  while [ $# -gt 0 ]; do
    if [ "$1" = -- ]; then when=" $2"; break; fi
    pairs+=("$1")
    shift
  done
  for pair in "${pairs[@]}"; do
    kw_wait_until 10 kw_ini_is "${pair%%=*}" "${pair#*=}" ||
      kw_fail "${pair%%=*}=$(kw_ini_get "${pair%%=*}") in the settings file$when, expected ${pair#*=}"
  done
}

# kw_ini_keep, then kw_ini_untouched WHAT: the file is byte for byte as kept.
kw_ini_keep() { cp "$(kw_ini_path)" "$KW_RUN/ini-kept"; }
kw_ini_same() { cmp -s "$(kw_ini_path)" "$KW_RUN/ini-kept"; }
kw_ini_untouched() { kw_ini_same || kw_fail "$1 changed the settings file:"$'\n'"$(kw_ini_text)"; }

# ---------------------------------------------------------------- settings window

# Its edit fields by settings key, and its buttons.
declare -grA KW_FIELD=([Untergrenze]=3001 [Obergrenze]=3002 [Messfenster]=3003 [MelodieUnten]=3006 [MelodieOben]=3007)
readonly KW_SETTINGS_OK=3004 KW_SETTINGS_CANCEL=3005

# kw_open_settings [MAIN]: F2 on the main window; KW_SETTINGS is the window.
kw_open_settings() {
  kw_focus "${1:-$KW_MAIN}"
  kw_key F2
  KW_SETTINGS="$(kw_wt find KadenzwachtEinst Einstellungen 5000)" || kw_fail "F2 opened no window \"Einstellungen\""
}

kw_field_id() { if [ -n "${KW_FIELD[$1]+set}" ]; then printf '%s' "${KW_FIELD[$1]}"; else printf '%s' "$1"; fi; }
# kw_field HWND KEY|ID: the text of a field.
kw_field() { kw_wt dump "$1" | awk -F'\t' -v id="$(kw_field_id "$2")" '$1 == id { print $3; exit }'; }
kw_field_is() { [ "$(kw_field "$1" "$2")" = "$3" ]; }  # HWND KEY|ID TEXT
# kw_set_field HWND KEY|ID TEXT: replaces the field's text (WM_SETTEXT).
kw_set_field() { kw_wt settext "$1" "$(kw_field_id "$2")" "$3" >/dev/null || kw_fail "no field $2 in $1"; }

# kw_expect_fields HWND KEY=TEXT...: the fields show exactly these texts.
kw_expect_fields() {
  local hwnd="$1" pair seen
  shift
  for pair in "$@"; do
    seen="$(kw_field "$hwnd" "${pair%%=*}")"
    [ "$seen" = "${pair#*=}" ] || kw_fail "field ${pair%%=*} ($(kw_field_id "${pair%%=*}")) shows '$seen', expected '${pair#*=}'"
  done
}

# ---------------------------------------------------------------- speech

# The German speech of most tests: a talk's opening, 16 s at 150 words/min.
readonly KW_TEXT="Guten Morgen, liebe Kolleginnen und Kollegen. Heute möchte ich Ihnen zeigen, wie wir die \
Ergebnisse des letzten Jahres verbessern können. Zuerst sprechen wir über die Planung, danach über die \
Umsetzung und am Ende über die offenen Fragen aus der Runde."

# kw_speech_clip OUT.wav SECONDS [WPM]: KW_TEXT at WPM (150) words/min, said
# again as often as needed and cut to SECONDS; 16 kHz mono.
kw_speech_clip() {
  local out="$1" seconds="$2" wpm="${3:-150}" once repeats
  once="$(mktemp --suffix=.wav)"
  kw_speech "$once" "$wpm" "$KW_TEXT"
  repeats="$(awk -v d="$(soxi -D "$once")" -v s="$seconds" 'BEGIN { n = int(s / d); if (n * d >= s) n--; print n }')"
  if [ "$repeats" -gt 0 ]; then
    sox "$once" "$out" repeat "$repeats" trim 0 "$seconds"
  else
    sox "$once" "$out" trim 0 "$seconds"
  fi
  rm -f "$once"
}

# kw_mic_play_on SINK FILE: as kw_mic_play, into another sink of the sound
# server (one a test has added, whose monitor feeds a source of its own).
kw_mic_play_on() {
  paplay --device="$1" --latency-msec=20 "$2" >>"$KW_RUN/paplay.log" 2>&1 &
  KW_PLAY_PID=$!
  KW_PIDS+=("$KW_PLAY_PID")
  printf '%s paplay\n' "$KW_PLAY_PID" >>"$KW_RUN/pids"
}

# kw_add_source NAME DESCRIPTION MASTER: a further virtual microphone with
# that description (blanks and all), fed from MASTER (a sink's monitor).
kw_add_source() {
  pactl load-module module-remap-source source_name="$1" master="$3" \
    "source_properties=\"device.description='$2'\"" >/dev/null || kw_die "the sound server refused the source $1"
}

# kw_mic_wait: waits until the sound started with kw_mic_play has played.
kw_mic_wait() { wait "$KW_PLAY_PID" 2>/dev/null || true; }
# kw_mic_heard: kw_mic_wait, then until the program has received 0.3 s of
# sound more: what was still on its way through the sound server has arrived.
kw_mic_heard() { kw_mic_wait; kw_wait_capture; }

# kw_kill_sound_server: ends the harness's sound server abruptly (SIGKILL, as
# in a crash) and lets its clients (the keep-alive stream, a player) end with
# it. kw_start_pulse starts it again with the same configuration.
kw_kill_sound_server() {
  local server p
  server="$(kw_helper_pid pulseaudio)" || kw_die "no sound server recorded"
  kill -9 "$server"
  wait "$server" 2>/dev/null || true
  kw_forget_pid "$server"
  for p in $(awk '$2 == "pacat" || $2 == "paplay" { print $1 }' "$KW_RUN/pids"); do
    # They lose their connection and end on their own; insist if one does not.
    # A player that ended earlier may have left its PID to another process.
    if kw_is_child "$p"; then
      kw_wait_until 3 kw_not_child "$p" || kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
    kw_forget_pid "$p"
  done
}
kw_not_child() { ! kw_is_child "$1"; }

# ---------------------------------------------------------------- colours and the picture

# kw_colour NAME: "R G B" of a colour of the core's palette (Grey, NearWhite,
# Yellow, Green, Red, Orange) or of its fixed colours (Background, DotPanel,
# LevelFill, HousingOutline, …), as kw_layout prints them.
kw_colour() {
  local hex
  [ -n "${KW_FRAME:-}" ] || kw_frame 100 100
  hex="$(awk -F'\t' -v n="$1" '$1 == "colour" && $2 == n { print $3 }' <<<"$KW_FRAME")"
  [ -n "$hex" ] || kw_die "the layout printer knows no colour $1"
  kw_hex_rgb "$hex"
}

# kw_op_flat ROLE [N]: "R G B" of that operation's colour over the background.
kw_op_flat() { kw_hex_rgb "$(kw_op "$@" | cut -f18)"; }

# The status line's colours; kw_status PNG reads them all in one pass:
# KW_STATUS_PX[NAME] pixels within 30 of the colour, KW_STATUS_RIGHT[NAME] how
# far right of the status box's left edge the rightmost of them lies.
readonly KW_STATUS_COLOURS=(Grey NearWhite Yellow Green Red)
declare -gA KW_STATUS_PX=() KW_STATUS_RIGHT=()
kw_status() {
  local rgbs=() name scan k=0 count right
  for name in "${KW_STATUS_COLOURS[@]}"; do rgbs+=("$(kw_colour "$name")"); done
  scan="$(kw_role_scan "$1" Status 30 "${rgbs[@]}")"
  for name in "${KW_STATUS_COLOURS[@]}"; do
    k=$((k + 1))
    read -r count right <<<"$(sed -n "${k}p" <<<"$scan")"
    KW_STATUS_PX[$name]="$count"
    KW_STATUS_RIGHT[$name]="$right"
  done
}

# kw_level_fill PNG: pixels of the level bar's fill colour in the level track.
kw_level_fill() { kw_role_scan "$1" LevelTrack 20 "$(kw_colour LevelFill)" | head -n 1 | cut -d' ' -f1; }

# kw_unavailable_shown: after kw_status and KW_LEVEL_PX="$(kw_level_fill PNG)":
# "Mikrofon nicht verfügbar" in red, no grey text, an empty level bar.
kw_unavailable_shown() {
  [ "${KW_STATUS_PX[Red]}" -ge 30 ] && [ "${KW_STATUS_PX[Grey]}" -le 3 ] && [ "$KW_LEVEL_PX" -eq 0 ]
}

# kw_read_picture PNG: kw_status and KW_LEVEL_PX for one screenshot.
kw_read_picture() { kw_status "$1"; KW_LEVEL_PX="$(kw_level_fill "$1")"; }

# kw_wait_for_shot SECONDS NAME PREDICATE [ARGS...]: screenshots (KW_PNG, taken
# at KW_SHOT_NS) until PREDICATE ARGS... holds; non-zero on time-out.
kw_wait_for_shot() {
  local end_ns
  end_ns=$(($(date +%s%N) + $(awk -v t="$1" 'BEGIN { printf "%d", t * 1000 }') * 1000000))
  local name="$2"
  shift 2
  while :; do
    KW_SHOT_NS="$(date +%s%N)"
    KW_PNG="$(kw_screenshot "$name")"
    if "$@"; then return 0; fi
    [ "$(date +%s%N)" -lt "$end_ns" ] || return 1
    sleep 0.2
  done
}

# kw_wait_for_picture SECONDS NAME PREDICATE: as kw_wait_for_shot, each
# screenshot read with kw_read_picture before PREDICATE looks at it.
kw_wait_for_picture() { kw_wait_for_shot "$1" "$2" kw_picture_holds "$3"; }
kw_picture_holds() { kw_read_picture "$KW_PNG" && "$1"; }

# kw_wait_check SECONDS NAME CHECK ARGS...: a check that ends the test with
# kw_fail, held against screenshots until it passes: the picture may take a
# repaint or a tick to follow. Each try runs CHECK ARGS... in a subshell, with
# the word PNG among ARGS standing for the screenshot; once SECONDS have
# passed, the last try runs for real and fails with the check's own message.
kw_wait_check() {
  local end_ns name="$2" check=() a
  end_ns=$(($(date +%s%N) + $(awk -v t="$1" 'BEGIN { printf "%d", t * 1000 }') * 1000000))
  shift 2
  while :; do
    KW_SHOT_NS="$(date +%s%N)"
    KW_PNG="$(kw_screenshot "$name")"
    check=()
    for a in "$@"; do if [ "$a" = PNG ]; then check+=("$KW_PNG"); else check+=("$a"); fi; done
    if (KW_QUIET_FAIL=1 "${check[@]}") >/dev/null 2>&1 || [ "$(date +%s%N)" -ge "$end_ns" ]; then
      "${check[@]}"
      return 0
    fi
    sleep 0.2
  done
}

# kw_stays SECONDS WHAT COMMAND...: COMMAND holds all through SECONDS (polled);
# fails at the first time it does not. What must not happen has no moment to
# wait for: this waits out the time in which it would have shown.
kw_stays() {
  local end_ns what="$2"
  end_ns=$(($(date +%s%N) + $(awk -v t="$1" 'BEGIN { printf "%d", t * 1000 }') * 1000000))
  shift 2
  while :; do
    "$@" >/dev/null 2>&1 || kw_fail "$what"
    [ "$(date +%s%N)" -lt "$end_ns" ] || return 0
    sleep 0.1
  done
}

# kw_status_shows [OPTIONS...]: the status line of KW_PNG shows the text the
# core builds for that state (kw_layout's options, at the size of kw_client):
# pixels of its colour that end where its glyphs end. Sets KW_FRAME.
kw_status_shows() {
  local op rgb width count right
  kw_frame "$KW_CW" "$KW_CH" "$@"
  op="$(kw_op Status)"
  rgb="$(kw_hex_rgb "$(cut -f18 <<<"$op")")"
  width="$(cut -f19 <<<"$op")"
  read -r count right <<<"$(kw_role_scan "$KW_PNG" Status 30 "$rgb" | head -n 1)"
  awk -v c="$count" -v r="$right" -v w="$width" 'BEGIN { d = r - w; if (d < 0) d = -d; exit !(c >= 30 && d <= 3) }'
}

# kw_wait_for_fresh_audio SECONDS NAME: screenshots until the level bar has
# shown two different non-empty fills: sound is arriving. (A device that
# delivers nothing leaves the last level standing; speech is never that steady.)
kw_wait_for_fresh_audio() {
  local end=$(($(date +%s%N) + $1 * 1000000000)) last=""
  while :; do
    KW_PNG="$(kw_screenshot "$2")"
    KW_LEVEL_PX="$(kw_level_fill "$KW_PNG")"
    if [ "$KW_LEVEL_PX" -gt 0 ]; then
      [ -n "$last" ] && [ "$KW_LEVEL_PX" != "$last" ] && return 0
      last="$KW_LEVEL_PX"
    fi
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# kw_check_lamps PNG LIT: LIT is 0 (red, top), 1 (green), 2 (yellow) or - (all
# dark). A lit lamp's centre lies on its gradient between the edge colour and
# the bright spot of its lit look; a dark lamp shows its dark look's fill.
# Uses KW_FRAME and kw_client.
kw_check_lamps() {
  local png="$1" lit="$2" k pixel
  for k in 0 1 2; do
    if [ "$k" = "$lit" ]; then
      kw_lamp_look "$k" 1
      pixel="$(kw_client_pixel "$png" "$KW_LOOK_X" "$KW_LOOK_Y")"
      kw_between "$pixel" "$KW_LOOK_FILL" "$KW_LOOK_CENTRE" 24 ||
        kw_fail "lamp $k at ($KW_LOOK_X, $KW_LOOK_Y) should be lit ($KW_LOOK_FILL … $KW_LOOK_CENTRE), saw $pixel in $png"
    else
      kw_lamp_look "$k" 0
      pixel="$(kw_client_pixel "$png" "$KW_LOOK_X" "$KW_LOOK_Y")"
      # Antialiasing does not reach the centre; the tolerance covers rounding only.
      kw_near "$pixel" "$KW_LOOK_FILL" 6 ||
        kw_fail "lamp $k at ($KW_LOOK_X, $KW_LOOK_Y) should be dark ($KW_LOOK_FILL), saw $pixel in $png"
    fi
  done
}
# kw_lamp_look K LIT: lamp K's look, dark (0) or lit (1), from KW_FRAME:
# KW_LOOK_X KW_LOOK_Y (centre), KW_LOOK_FILL and KW_LOOK_CENTRE ("R G B").
kw_lamp_look() {
  local line
  line="$(awk -F'\t' -v k="$1" -v l="$2" '$1 == "lamplook" && $2 == k && $3 == l' <<<"$KW_FRAME")"
  [ -n "$line" ] || kw_die "no look of lamp $1 in this frame"
  KW_LOOK_X="$(cut -f4 <<<"$line")"
  KW_LOOK_Y="$(cut -f5 <<<"$line")"
  KW_LOOK_FILL="$(kw_hex_rgb "$(cut -f7 <<<"$line")")"
  KW_LOOK_CENTRE="$(kw_hex_rgb "$(cut -f8 <<<"$line")")"
}

if [ $# -gt 0 ] || [ -n "${KW_EXE:-}" ]; then kw_take_args "$@"; fi

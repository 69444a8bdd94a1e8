#!/usr/bin/env bash
# "Aufnahme auswerten …" reviews recordings in the program. A phone memo
# (M4A with its date) chosen with A in the open dialog, and a WAV chosen from
# the menu (and dropped onto the main window from an OLE drag, as from
# Explorer), each open the review of that file: headed by its name and date,
# with the figures the Linux analyser's page gives for it; Ctrl+S saves that
# very page. A cut file shows how far it was read; a file that is no
# recording is told in a box. A two-hour memo is heard
# in the background while the light follows speech from the microphone;
# "Abbrechen" then leaves nothing behind and the window as it was. Files named
# at a second start (one with umlauts in its name, one relative to the folder
# it was started in) reach the running program,
# several side by side.
# duration: about 90 s
# usage: test_recording_review.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly TITLE="Rückblick – Kadenzwacht"
readonly DIALOG="Aufnahme auswerten"
readonly CANCEL=4005  # the review window's "Abbrechen"

kw_up
kw_require_analyser
# On drive C: Wine refuses Z: paths below /dev, where the run folder may lie.
folder="$KW_RUN/prefix/drive_c/Aufnahmen"
mkdir -p "$folder"
kw_speech_clip "$KW_RUN/memo.wav" 40 140
ffmpeg -v error -i "$KW_RUN/memo.wav" -c:a aac -b:a 48k -metadata creation_time=2027-01-01T09:15:00Z \
  "$folder/memo.m4a"
kw_speech_clip "$folder/vortrag.wav" 30 185
# The first 10 s of a 30 s WAV: its header announces more than it holds.
head -c $((44 + 10 * 32000)) "$folder/vortrag.wav" >"$folder/abgebrochen.wav"
printf 'keine Aufnahme\n' >"$folder/kaputt.m4a"
# A name beyond ASCII, as a German memo's often is.
cp "$folder/vortrag.wav" "$folder/Übung März.wav"
# Two hours of talk, long enough to be cancelled while it is heard: five
# minutes encoded once and joined 24 times without encoding again.
kw_speech_clip "$KW_RUN/lang.wav" 300 150
ffmpeg -v error -i "$KW_RUN/lang.wav" -c:a aac -b:a 32k "$KW_RUN/lang5.m4a"
for _ in $(seq 24); do echo "file '$KW_RUN/lang5.m4a'"; done >"$KW_RUN/lang.txt"
ffmpeg -v error -f concat -safe 0 -i "$KW_RUN/lang.txt" -c copy "$folder/lang.m4a"
rm -f "$KW_RUN/lang.wav" "$KW_RUN/lang5.m4a"
kw_speech_clip "$KW_RUN/mic.wav" 12 150
kw_settings Untergrenze=1.00 Obergrenze=9.00

kw_launch
review=""
clipboard_text() { kw_wt clipboard | tail -n +2 | tr -d '\r'; }
clipboard_begins() { [[ "$(clipboard_text | head -n 1)" == "$1"* ]]; }
# copy NAME HEADING: the copy button (pressable once the recording is heard);
# the clipboard's text, which must begin with HEADING, into $KW_RUN/NAME.txt.
copy() {
  kw_wait_until 30 clipboard_after_copy "$2" || kw_fail "the clipboard's text begins »$(clipboard_text | head -n 1)«, not »$2«"
  clipboard_text >"$KW_RUN/$1.txt"
  kw_log "$1: $(tr '\n' '|' <"$KW_RUN/$1.txt")"
}
clipboard_after_copy() { kw_wt click "$review" "In die &Zwischenablage" >/dev/null && sleep 0.2 && clipboard_begins "$1"; }
# choose PATH...: the open dialog has come; the names typed, Enter.
choose() {
  local dialog names="" p
  dialog="$(kw_box "$DIALOG")" || kw_fail "no dialog »$DIALOG«"
  for p in "$@"; do names+="${names:+ }\"$p\""; done
  [ "$#" -eq 1 ] && names="$1"
  kw_focus "$dialog"
  kw_key ctrl+a
  kw_type "$names"
  kw_key Return
  kw_wait_gone "$dialog" "the open dialog" 10
  review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 5000)" || kw_fail "no review window after the open dialog"
}
# The analyser's page of a recording and its figures ("label: value").
analyser_page() {
  "$KW_ANALYSER" --untergrenze 1 --obergrenze 9 --rueckblick "$KW_RUN/$2.html" "$1" >/dev/null 2>"$KW_RUN/$2.err" || true
  sed -n 's|^<tr><th>\(.*\)</th><td>\(.*\)</td></tr>$|\1: \2|p' "$KW_RUN/$2.html" | sed 's/&amp;/\&/g' >"$KW_RUN/$2.txt"
}
# same_figures WINDOW PAGE: every figure of the window's copy, as the page has it.
same_figures() {
  local line n=0
  while IFS= read -r line; do
    [[ "$line" == *": "* ]] || continue
    grep -qxF -- "$line" "$KW_RUN/$2.txt" ||
      kw_fail "the window shows »$line«; the analyser's page:"$'\n'"$(cat "$KW_RUN/$2.txt")"
    n=$((n + 1))
  done < <(tail -n +2 "$KW_RUN/$1.txt")
  [ "$n" -ge 8 ] || kw_fail "only $n figures in the window's copy of $1"
}

# ---- the memo with A: its name, its date, the analyser's figures; Ctrl+S saves the analyser's page
kw_key a
choose 'C:\Aufnahmen\memo.m4a'
copy memo "memo.m4a – Freitag, 1. Januar 2027, 9:15 Uhr · 0:40 min"
analyser_page "$folder/memo.m4a" memo-page
same_figures memo memo-page
kw_screenshot recording-memo >/dev/null
kw_focus "$review"
kw_key ctrl+s
save="$(kw_box "Rückblick speichern")" || kw_fail "Ctrl+S opened no save dialog for the recording"
kw_focus "$save"
kw_key ctrl+a
kw_type 'C:\memo.html'
kw_key Return
kw_wait_until 15 test -s "$KW_RUN/prefix/drive_c/memo.html" || kw_fail "no page saved for the recording"
cmp -s "$KW_RUN/prefix/drive_c/memo.html" "$KW_RUN/memo-page.html" ||
  kw_fail "the saved page differs from the analyser's page of the same recording"
kw_log "ok: the memo's review is the analyser's, to the saved page"

# ---- the WAV from the menu, then the cut one: how far it was read
kw_focus "$KW_MAIN"
kw_menu_choose "Aufnahme auswerten …"
choose 'C:\Aufnahmen\vortrag.wav'
copy vortrag "vortrag.wav – "
analyser_page "$folder/vortrag.wav" vortrag-page
same_figures vortrag vortrag-page
kw_focus "$KW_MAIN"
kw_key a
choose 'C:\Aufnahmen\abgebrochen.wav'
copy cut "abgebrochen.wav – "
[ "$(sed -n 2p "$KW_RUN/cut.txt")" = "Die Aufnahme endet vorzeitig; analysiert wurden 10,00 s von 30,00 s." ] ||
  kw_fail "the cut file's review says »$(sed -n 2p "$KW_RUN/cut.txt")« below its heading"
kw_screenshot recording-cut >/dev/null
kw_log "ok: the WAV's review is the analyser's; the cut one says how far it was read"

# ---- a file that is no recording: a box says why, the review stays as it was
kw_focus "$KW_MAIN"
kw_key a
choose 'C:\Aufnahmen\kaputt.m4a'
box="$(kw_box "$DIALOG")" || kw_fail "no box about the unreadable file"
text="$(kw_box_text "$box")"
[[ "$text" == "Die Aufnahme konnte nicht ausgewertet werden:"*"ist keine lesbare Audiodatei."* ]] ||
  kw_fail "the box about the unreadable file says: $text"
kw_press "$box" 1 "the box about the unreadable file"
copy still-cut "abgebrochen.wav – "
kw_log "ok: an unreadable file is told in a box and the review stays"

# ---- a recording dragged from Explorer onto the light: dropped where the mouse is let go
read -r mx my mw mh <<<"$(kw_wt rect "$KW_MAIN")"
xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
(cd "$(dirname "$KW_WINTOOL")" && timeout 20 wine ./kw_drag_files.exe 'C:\Aufnahmen\vortrag.wav' \
  >>"$KW_RUN/drag.log" 2>&1) || kw_fail "the drag onto the main window was not dropped: $(cat "$KW_RUN/drag.log")"
copy dropped "vortrag.wav – "
cmp -s <(tail -n +2 "$KW_RUN/dropped.txt") <(tail -n +2 "$KW_RUN/vortrag.txt") ||
  kw_fail "the dropped recording's figures differ from the same recording's chosen in the dialog"
kw_log "ok: a recording dropped onto the main window is reviewed"

# ---- two hours in the background: the light follows the microphone, Abbrechen leaves nothing
touch "$KW_RUN/before-cancel"
sleep 1  # a file touched in the same second as the marker is not newer
kw_mic_play "$KW_RUN/mic.wav"
kw_focus "$KW_MAIN"
kw_key a
choose 'C:\Aufnahmen\lang.m4a'
hearing() { kw_wt childstate "$review" "$CANCEL" | grep -q 'visible=1'; }
kw_wait_until 5 hearing || kw_fail "no »Abbrechen« while the recording is heard"
kw_frame "$KW_CW" "$KW_CH" melody=1 lamp=2 rate=4 last=4 lo=1 hi=9
kw_lamp_look 1 1
green_lit() {
  local png
  png="$(kw_screenshot recording-light)"
  kw_between "$(kw_client_pixel "$png" "$KW_LOOK_X" "$KW_LOOK_Y")" "$KW_LOOK_FILL" "$KW_LOOK_CENTRE" 24
}
kw_wait_until 10 green_lit || kw_fail "the green lamp did not light while the recording was heard"
hearing || kw_fail "the recording was heard before the light could be checked"
kw_wait_for_fresh_audio 5 recording-level || kw_fail "the level did not follow the microphone while the recording was heard"
hearing || kw_fail "the recording was heard before the level could be checked"
kw_log "ok: the green lamp lit and the level moved for the speech while the recording was heard"
kw_wt click "$review" "$CANCEL" >/dev/null
kw_wait_until 5 eval '! hearing' || kw_fail "Abbrechen did not end the hearing"
copy after-cancel "vortrag.wav – "
kw_mic_wait
left="$(find "$KW_RUN/prefix/drive_c" -newer "$KW_RUN/before-cancel" -type f ! -path '*/windows/*' 2>/dev/null || true)"
[ -z "$left" ] || kw_fail "the cancelled review left files: $left"
kw_log "ok: Abbrechen went back to the review shown before and left nothing"

# ---- a second start with several files: the running program shows them side by side
# (the first named from its own folder, as a shell in it would)
(cd "$folder" && timeout 20 wine "$KW_EXE" 'Übung März.wav' 'C:\Aufnahmen\memo.m4a' \
  'C:\Aufnahmen\kaputt.m4a' </dev/null >>"$KW_RUN/second.log" 2>&1) || kw_fail "the second start failed"
copy overview "Vergleich – 3 Aufnahmen (1 nicht analysiert), Ziel 1,0 – 9,0 Silben/s"
# By date, the analyser's order: the memo of 1 January, the talk made today, the unreadable one.
[ "$(sed -n 2,4p "$KW_RUN/overview.txt" | cut -d: -f1 | tr '\n' ' ')" = "memo.m4a Übung März.wav kaputt.m4a " ] ||
  kw_fail "the overview's rows are not in the order of their dates"
grep -q '^Übung März.wav: 0:30 min · ' "$KW_RUN/overview.txt" || kw_fail "no row for Übung März.wav"
grep -q '^kaputt.m4a: nicht analysiert: Die Datei „C:\\Aufnahmen\\kaputt.m4a“ ist keine lesbare Audiodatei.$' \
  "$KW_RUN/overview.txt" || kw_fail "the unreadable file's row does not say why"
kw_screenshot recording-overview >/dev/null
kw_wt click "$review" "Nächste Auf&nahme" >/dev/null || kw_fail "no button »Nächste Aufnahme« in the overview"
copy first-of-three "memo.m4a – Freitag, 1. Januar 2027, 9:15 Uhr"
kw_wt click "$review" "Nächste Auf&nahme" >/dev/null || kw_fail "no button »Nächste Aufnahme« on the first recording"
copy second-of-three "Übung März.wav – "
kw_alive "after the recordings"
kw_quit
kw_log "ok: recordings reviewed in the program"

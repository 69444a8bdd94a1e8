#!/usr/bin/env bash
# R ends a talk, it does not destroy it: with the review open, R starts a new
# talk at once (no box) and "Vorheriger Vortrag" shows the one it ended, with
# its figures. Every review says which talk it is: the clipboard's text begins
# with the talk's name, date, start and length, the length being the time
# listened. Ctrl+S in the review opens the save dialog in the Documents folder
# with the talk's file name; a path typed there and Enter save the page, which
# headless Chromium renders with the window's figures, asking for nothing
# outside; saving over it again asks first (the dialog's own question).
# duration: about 60 s
# usage: test_rehearsal_review.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
# The browser's settings; its folder for the run is this test's (kw_up's
# trap, set below, replaces the one browser.sh sets).
source "$KW_KIT_DIR/../html/browser.sh"
rm -rf "$run"

readonly TITLE="Rückblick – Kadenzwacht"
readonly DIALOG="Rückblick speichern"
readonly WEEKDAYS=(Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag)
readonly MONTHS=(Januar Februar März April Mai Juni Juli August September Oktober November Dezember)

kw_up
run="$KW_RUN/browser"
mkdir -p "$run"
kw_speech_clip "$KW_RUN/first.wav" 14 120
kw_speech_clip "$KW_RUN/second.wav" 8 190
kw_settings Untergrenze=1.00 Obergrenze=9.00
kw_launch
today="${WEEKDAYS[$(($(date +%u) - 1))]}, $(date +%-d). ${MONTHS[$((10#$(date +%m) - 1))]} $(date +%Y)"
started="$(date +%s)"
kw_mic_play "$KW_RUN/first.wav"
kw_mic_wait
sleep 1  # the last second's frames become final; nothing on screen says so

kw_key F4
review="$(kw_wt find KadenzwachtRueckblick "$TITLE" 3000)" || kw_fail "F4 opened no review window"

clipboard_text() { kw_wt clipboard | tail -n +2 | tr -d '\r'; }
clipboard_begins() { [[ "$(clipboard_text | head -n 1)" == "$1"* ]]; }
# copy NAME HEADING: the copy button; the clipboard's text, which must begin
# with HEADING, into $KW_RUN/NAME.txt.
copy() {
  kw_wait_until 3 kw_wt click "$review" "In die &Zwischenablage" || kw_fail "no copy button in the review"
  kw_wait_until 3 clipboard_begins "$2" || kw_fail "the clipboard's text begins »$(clipboard_text | head -n 1)«, not »$2«"
  clipboard_text >"$KW_RUN/$1.txt"
  kw_log "$1: $(tr '\n' '|' <"$KW_RUN/$1.txt")"
}
figure() { awk -v l="$1" 'index($0, l ": ") == 1 { print substr($0, length(l) + 3); exit }' "$KW_RUN/$2.txt"; }

# ---- the heading: name, date, start (the minute the program began to listen or the next) and length
copy first "Aktueller Vortrag – $today, "
heading="$(head -n 1 "$KW_RUN/first.txt")"
minutes=()
for t in "$started" $((started + 60)); do minutes+=("$(date -d "@$t" +%-H:%M)"); done
listened="$(figure Zugehört first)"
[[ "$heading" == "Aktueller Vortrag – $today, ${minutes[0]} Uhr · $listened" ||
   "$heading" == "Aktueller Vortrag – $today, ${minutes[1]} Uhr · $listened" ]] ||
  kw_fail "the heading is »$heading«; expected the date $today, ${minutes[0]} Uhr and the time listened $listened"

# ---- R with the review open: a new talk at once, no box; the ended one stays viewable
kw_focus "$KW_MAIN"
kw_key r
kw_no_box_within "*" 1000 || kw_fail "R asked something"
kw_mic_play "$KW_RUN/second.wav"
kw_mic_wait
sleep 1
kw_focus "$review"
copy second "Aktueller Vortrag – $today, "
[ "$(figure "Tempo (Median)" second)" != "$(figure "Tempo (Median)" first)" ] ||
  kw_fail "the new talk shows the first talk's tempo: R did not start a new measurement"
kw_wt click "$review" "&Vorheriger Vortrag" >/dev/null || kw_fail "no button »Vorheriger Vortrag«"
copy previous "Vorheriger Vortrag – $today, "
# (its share of the time listened fell while it listened on in silence before R)
[ "$(figure Sprechzeit previous | cut -d' ' -f1)" = "$(figure Sprechzeit first | cut -d' ' -f1)" ] ||
  kw_fail "the previous talk's speaking time is »$(figure Sprechzeit previous)«, the first talk showed »$(figure Sprechzeit first)«"
for label in "Tempo (Median)" "Mittlere 80 %" "Zu langsam · im Bereich · zu schnell"; do
  [ "$(figure "$label" previous)" = "$(figure "$label" first)" ] ||
    kw_fail "the previous talk's »$label« is »$(figure "$label" previous)«, the first talk showed »$(figure "$label" first)«"
done
kw_wt click "$review" "&Aktueller Vortrag" >/dev/null || kw_fail "no button »Aktueller Vortrag«"
copy current "Aktueller Vortrag – "

# ---- Ctrl+S: the dialog with the talk's name in the Documents folder, a typed path, Enter
kw_focus "$review"
kw_key ctrl+s
dialog="$(kw_box "$DIALOG")" || kw_fail "Ctrl+S opened no dialog »$DIALOG«"
offered="$(kw_wt dump "$dialog" | awk -F'\t' '$2 ~ /^(Edit|ComboBox)$/ && $3 ~ /^Rückblick / { print $3; exit }')"
[[ "$offered" =~ ^Rückblick\ $(date +%Y-%m-%d)\ [0-9]{2}-[0-9]{2}\.html$ ]] ||
  kw_fail "the dialog offers the name »$offered«:"$'\n'"$(kw_wt dump "$dialog")"
kw_wt dump "$dialog" | grep -q -i 'Documents\|Dokumente' ||
  kw_log "note: the dialog does not name the Documents folder in its controls"
# On drive C: Wine refuses Z: paths below /dev, where the run folder may lie.
target="$KW_RUN/prefix/drive_c/seite.html"
winpath='C:\seite.html'
# The dialog takes the keys only once it is in front: on a busy machine it
# shows before it has the focus.
kw_focus "$dialog"
kw_key ctrl+a
kw_type "$winpath"
kw_key Return
kw_wait_until 15 test -s "$target" || kw_fail "no page at $target after Enter"
kw_wait_gone "$dialog" "the save dialog"
ls "$KW_RUN" | grep -q '\.neu$' && kw_fail "a temporary file was left beside the page: $(ls "$KW_RUN")"

# ---- the page in the browser: its figures are the window's, nothing is fetched
printf '<!DOCTYPE html><html><body></body></html>' >"$run/empty.html"
browse empty "file://$run/empty.html"
browse page "file://$target"
[ -s "$run/page.dom" ] || kw_fail "the browser gave no DOM: $(cat "$run/page.log")"
fetched="$(comm -13 "$run/empty.urls" "$run/page.urls" | grep -v '^file://' || true)"
[ -z "$fetched" ] || kw_fail "the saved page made the browser ask for: $fetched"
sed -n 's|^<tr><th>\(.*\)</th><td>\(.*\)</td></tr>$|\1: \2|p' "$run/page.dom" | sed 's/&amp;/\&/g' >"$KW_RUN/page.txt"
# (the share of speaking time falls while the program listens on in silence)
for label in "Tempo (Median)" "Mittlere 80 %" "Zu langsam · im Bereich · zu schnell"; do
  [ "$(figure "$label" page)" = "$(figure "$label" current)" ] ||
    kw_fail "the saved page's »$label« is »$(figure "$label" page)«, the window showed »$(figure "$label" current)«"
done
[ "$(figure Sprechzeit page | cut -d' ' -f1)" = "$(figure Sprechzeit current | cut -d' ' -f1)" ] ||
  kw_fail "the saved page's speaking time is »$(figure Sprechzeit page)«, the window showed »$(figure Sprechzeit current)«"
grep -q "<p class=\"wann\">$today, " "$run/page.dom" || kw_fail "the page's heading does not name the talk's date $today"
[ "$(grep -c '<svg' "$run/page.dom")" -eq 2 ] || kw_fail "the page has not its two charts"
unshare -n "$browser" "${common[@]}" --window-size=1000,1000 --screenshot="$KW_ARTEFACTS/rehearsal-saved-page.png" \
  "file://$target" >/dev/null 2>&1 || true

# ---- saving over it: only after the dialog's own question, "Nein" keeps the page
dialogs() { kw_wt list | awk -F'\t' -v t="$DIALOG" '$2 == 1 && $3 == "#32770" && $4 == t { print $1 }'; }
two_dialogs() { [ "$(dialogs | wc -l)" -ge 2 ]; }
# After the dialog's question has closed, Wine leaves the X input focus on no
# window although the review is in front, and no key reaches it: a click
# into its picture (where a click does nothing) gives it back.
click_review() {
  local x y w h
  read -r x y w h <<<"$(kw_wt rect "$review")"
  xdotool mousemove $((x + w / 2)) $((y + h / 3)) click 1
}
# save_over ANSWER_ID: Ctrl+S, the same path, Enter, and the question answered.
save_over() {
  kw_focus "$review"
  click_review
  kw_key ctrl+s
  dialog="$(kw_box "$DIALOG")" || kw_fail "Ctrl+S opened no dialog the second time"
  kw_key ctrl+a
  kw_type "$winpath"
  kw_key Return
  kw_wait_until 3 two_dialogs || kw_fail "no question before replacing $target: $(kw_wt list | grep '#32770')"
  question="$(dialogs | grep -v -x -F "$dialog" | head -n 1)"
  kw_screenshot "rehearsal-overwrite-question-$1" >/dev/null
  kw_press "$question" "$1" "the question before replacing the page"
}
before="$(md5sum <"$target")"
save_over 7  # Nein: back in the dialog
[ "$(md5sum <"$target")" = "$before" ] || kw_fail "the page was replaced although the question was answered »Nein«"
kw_press "$dialog" 2 "the save dialog (Abbrechen)"
sleep 1  # the time listened grows, so that a page saved now differs
save_over 6  # Ja: replaced
kw_wait_until 5 bash -c "[ \"\$(md5sum <'$target')\" != '$before' ]" || kw_fail "»Ja« did not replace the page"
kw_wait_gone "$dialog" "the save dialog after »Ja«"

kw_focus "$review"
click_review
kw_key Escape
kw_wait_gone "$review" "the review on Esc"
kw_quit

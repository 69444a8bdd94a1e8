#!/usr/bin/env bash
# Takes the guide's pictures: runs the Windows build under Wine on a virtual
# display (the Wine test kit), stages each scene with the default green range
# 3,5 – 5,0 Silben/s, and stores the client area of the window that shows it
# in docs/bilder/ (without the window frame, which under Wine is Wine's and
# not the one a Windows user sees). The installer scenes need the packages
# (scripts/package.sh); the analyser's review page comes from the native page
# test's screenshot. The pictures are kept in the repository; run this
# again when the windows change.
# usage: docs/update_pictures.sh [KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE]
#   default: build/windows and its tests/wine/tools
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/../build/windows"
set -- "${1:-$build/kadenzwacht.exe}" "${2:-$build/tests/wine/tools/kw_wintool.exe}" \
  "${3:-$build/tests/wine/tools/kw_layout.exe}"
# The screenshots behind the pictures go to a folder of their own.
KW_ARTEFACTS="${KW_ARTEFACTS:-$(mktemp -d /tmp/kw-pictures.XXXXXX)}"
source "$here/../tests/wine/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

readonly OUT="$here/bilder"
IDOK=1 IDNO=7

# picture NAME HWND [HWND2]: the client area of HWND (and the whole of HWND2,
# a menu that stands over it) from a fresh screenshot, as docs/bilder/NAME.png.
picture() {
  local name="$1" png x y w h x2 y2 w2 h2
  png="$(kw_screenshot "picture-$name")"
  read -r x y w h <<<"$(kw_wt client "$2")"
  if [ -n "${3:-}" ]; then
    read -r x2 y2 w2 h2 <<<"$(kw_wt rect "$3")"
    w=$(( (x2 + w2 > x + w ? x2 + w2 : x + w) - (x2 < x ? x2 : x) ))
    h=$(( (y2 + h2 > y + h ? y2 + h2 : y + h) - (y2 < y ? y2 : y) ))
    x=$((x2 < x ? x2 : x)); y=$((y2 < y ? y2 : y))
  fi
  # -strip keeps the file free of dates, so that an unchanged picture stays byte for byte.
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -strip "PNG24:$OUT/$name.png"
  kw_log "$name.png: ${w}x${h}"
}

# wait_status COLOUR SECONDS: until the status line is drawn in that colour.
wait_status() {
  status_is() {
    kw_status "$(kw_screenshot picture-status)"
    [ "${KW_STATUS_PX[$1]}" -ge 30 ]
  }
  kw_wait_until "$2" status_is "$1" || kw_fail "the status line never turned $1"
}

# page TEXT: the wizard page that shows TEXT, once its controls are drawn.
page() {
  wizard="$(kw_dialog_with "$1" 15)" || kw_fail "no page showing '$1' within 15 s"
  sleep 0.5  # the page's last controls are drawn after its text: no state to wait for
}

mkdir -p "$OUT"
kw_up
# Speech at three tempos; with the default range 80 words/min is too slow,
# 130 good and 240 too fast (as the analyser measures the kit's text).
kw_speech_clip "$KW_RUN/slow.wav" 14 80
kw_speech_clip "$KW_RUN/good.wav" 14 130
kw_speech_clip "$KW_RUN/fast.wav" 14 240

# ---- the main window: first start, then the three tempos
kw_launch "at the first start"
kw_frame "$KW_CW" "$KW_CH"
wait_status Grey 5
picture erster-start "$KW_MAIN"
for scene in "slow Yellow zu-langsam" "good Green gutes-tempo" "fast Red zu-schnell"; do
  read -r clip colour name <<<"$scene"
  kw_mic_play "$KW_RUN/$clip.wav"
  start=$SECONDS
  wait_status "$colour" 14
  # Near the clip's end the 10-second window holds this tempo alone: the
  # number is the tempo's own, not one on the way from the last.
  sleep $((12 - (SECONDS - start) > 0 ? 12 - (SECONDS - start) : 0))
  wait_status "$colour" 2
  picture "$name" "$KW_MAIN"
  kw_mic_wait
done

# ---- the review of that talk, the menu, the settings
kw_focus "$KW_MAIN"
kw_key F4
review="$(kw_wt find KadenzwachtRueckblick "Rückblick – Kadenzwacht" 3000)" || kw_fail "F4 opened no review"
sleep 1.5  # the review redraws once a second
picture rueckblick "$review"
kw_focus "$review"
kw_key Escape
kw_wait_gone "$review" "the review on Esc"

# ---- a phone memo reviewed, handed over as "Öffnen mit" does
mkdir -p "$KW_RUN/prefix/drive_c/Aufnahmen"
kw_speech_clip "$KW_RUN/memo.wav" 95 160
ffmpeg -v error -i "$KW_RUN/memo.wav" -c:a aac -b:a 48k -metadata creation_time=2027-01-01T09:15:00Z \
  "$KW_RUN/prefix/drive_c/Aufnahmen/memo.m4a"
(cd "$(dirname "$KW_EXE")" && timeout 20 wine "$KW_EXE" 'C:\Aufnahmen\memo.m4a' </dev/null >/dev/null 2>&1) ||
  kw_fail "the start with the memo failed"
review="$(kw_wt find KadenzwachtRueckblick "Rückblick – Kadenzwacht" 5000)" || kw_fail "the memo opened no review"
heard() { kw_wt childstate "$review" 4005 | grep -q 'visible=0'; }  # "Abbrechen" gone
kw_wait_until 20 heard || kw_fail "the memo was not heard within 20 s"
sleep 1.5  # the review redraws once a second
picture aufnahme "$review"
kw_focus "$review"
kw_key Escape
kw_wait_gone "$review" "the review on Esc"

kw_focus "$KW_MAIN"
menu="$(kw_open_menu)"
sleep 0.3
picture menue "$KW_MAIN" "$menu"
kw_key Escape

kw_open_settings
sleep 0.5  # the fields are drawn after the window: no state to wait for
picture einstellungen "$KW_SETTINGS"
press "$KW_SETTINGS" "$KW_SETTINGS_CANCEL"

# ---- a calibration in progress at twice the size (for the README)
kw_wt setclient "$KW_MAIN" 1040 760 >/dev/null
kw_focus "$KW_MAIN"
kw_calibration_start
kw_mic_play "$KW_RUN/good.wav"
kw_client "$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH"
wait_status NearWhite 5
sleep 8  # some seconds counted
picture kalibrierung "$KW_MAIN"
kw_focus "$KW_MAIN"
kw_key r  # ends the calibration before it asks
kw_mic_wait
kw_quit

# ---- the installer, for all users (its folder says nothing about the user who took the pictures)
kw_start_wizard
page "Dieser Assistent installiert die Kadenzwacht"
press "$wizard" "$IDOK"
page "Für wen soll die Kadenzwacht installiert werden?"
picture installer-art "$wizard"
press "$wizard" "&Für alle Benutzer dieses Computers"
press "$wizard" "$IDOK"
page "Zielordner auswählen"
press "$wizard" "$IDOK"
page "Kadenzwacht jetzt starten"
picture installer-fertig "$wizard"
press "$wizard" "$IDOK"
kw_wait_until 15 kw_pid_gone "$setup_pid" || kw_fail "the installer did not end"
hwnd="$(kw_main_window)" || kw_fail "the finish page did not start Kadenzwacht"
kw_wt close "$hwnd"
kw_wait_until 10 kw_window_gone "$hwnd" || kw_fail "the installed program did not close"

line="$(kw_reg_value HKLM UninstallString)" || kw_fail "no UninstallString for all users"
[ "$(kw_run_command_line "$line")" = 0 ] || kw_fail "the uninstaller did not start"
page "wird von Ihrem Computer entfernt"
picture deinstallation "$wizard"
press "$wizard" "$IDOK"
box="$(kw_dialog_with "Sollen auch Ihre Einstellungen gelöscht werden?" 10)" || kw_fail "no question about the settings"
press "$box" "$IDNO"
page "Die Deinstallation wurde erfolgreich abgeschlossen."
press "$wizard" "$IDOK"
kw_down

# ---- the smallest window with text, without a microphone (for the README)
KW_AUDIO=none kw_up
kw_settings
kw_launch "without a microphone"
kw_wt setclient "$KW_MAIN" 234 171 >/dev/null
kw_client "$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH"
wait_status Red 5
picture klein "$KW_MAIN"
kw_quit

# ---- the analyser's review page, as the page test's browser took it
page_shot="$here/../build/wine-artefacts/review-page.png"
if [ -f "$page_shot" ]; then
  convert "$page_shot" -trim +repage -strip "PNG24:$OUT/rueckblick-seite.png"
  kw_log "rueckblick-seite.png from $page_shot"
else
  kw_log "rueckblick-seite.png kept: no $page_shot (run the native ctest first)"
fi
kw_log "pictures in $OUT"

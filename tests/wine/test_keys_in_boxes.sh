#!/usr/bin/env bash
# Keys hammered where they should do no harm: the space bar held for 3 s
# (pause and resume many times over through the auto-repeat), every command
# key while the help box is open, and while the settings window is open. The
# program must live through it, open no second box or window, keep the keys
# away from the main window while a box or the settings window has them, and
# go on receiving audio afterwards (the level meter fills while speech plays).
# usage: test_keys_in_boxes.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

# Command keys of the main window and a few without a function; no Escape,
# Return or space here, which a box's button takes as a press.
readonly COMMAND_KEYS=(F1 F2 F3 m r t shift+m shift+t a k q x 1 Tab)
readonly HELP_TITLE='Hilfe – Kadenzwacht'

# The grey status text's right end: "Angehalten (Leertaste)" reaches further
# than "Bitte sprechen …".
status_extent() {
  kw_status "$(kw_screenshot "boxes-$1")"
  printf '%s' "${KW_STATUS_RIGHT[Grey]}"
}
is_paused() { [ "$(status_extent "$1")" -gt "$PAUSE_THRESHOLD" ]; }

level_fill() { kw_level_fill "$(kw_screenshot "boxes-level-$1")"; }  # NAME

# Audio still arrives: the meter is empty after the silence before, and fills
# while speech plays. The level falls 15 dB/s, so the last speech must have
# ended at least 4 s before.
audio_arrives() {  # NAME
  local before during
  before="$(level_fill "$1-silent")"
  kw_mic_play "$KW_RUN/speech.wav"
  sleep 1.5
  during="$(level_fill "$1-speech")"
  kw_mic_wait
  [ "$before" -le 10 ] && [ "$during" -ge 40 ] ||
    kw_fail "$1: no audio arrives: the level meter holds $before fill pixels in silence, $during while speech plays"
}

kw_up
kw_speech_clip "$KW_RUN/speech.wav" 3
kw_settings Untergrenze=3.00 Obergrenze=6.00
kw_ini_keep

kw_launch
hwnd="$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH" melody=1
sleep 1.5  # the capture's first buffers
t_start=$SECONDS

# ---- (a) the space bar held for 3 s
running="$(status_extent running)"
kw_key space
sleep 0.6
paused="$(status_extent paused)"
[ "$paused" -gt "$running" ] || kw_fail "space did not pause (status text extent $running running, $paused after space)"
PAUSE_THRESHOLD=$(((running + paused) / 2))
kw_key space
sleep 0.6
! is_paused resumed || kw_fail "the second space did not resume"

# The auto-repeat toggles pause and resume many times a second: screenshots
# taken while the key is down must catch both states.
xdotool keydown space
held_end=$((SECONDS + 3))
shots=0
while [ "$SECONDS" -lt "$held_end" ]; do
  import -display ":$KW_DISPLAY_NUM" -window root "$KW_RUN/held-$shots.png"
  shots=$((shots + 1))
done
xdotool keyup space
sleep 1
kw_alive "while the space bar was held"
seen_paused=0 seen_running=0
for ((i = 0; i < shots; i++)); do
  kw_status "$KW_RUN/held-$i.png"
  extent="${KW_STATUS_RIGHT[Grey]}"
  if [ "$extent" -gt "$PAUSE_THRESHOLD" ]; then seen_paused=$((seen_paused + 1)); else seen_running=$((seen_running + 1)); fi
done
kw_log "while space was held: $seen_paused of $shots screenshots paused, $seen_running running"
[ "$seen_paused" -ge 1 ] && [ "$seen_running" -ge 1 ] ||
  kw_fail "holding space did not toggle repeatedly: $seen_paused paused and $seen_running running of $shots screenshots"
# The auto-repeat's count is not known from outside; one more press must flip
# whatever state the presses left.
if is_paused after-hold; then held=paused; else held=running; fi
kw_key space
sleep 0.6
if is_paused after-hold-press; then now=paused; else now=running; fi
[ "$now" != "$held" ] || kw_fail "after holding space the state is $held, and one more space left it $held"
[ "$now" = running ] || { kw_key space; sleep 0.6; ! is_paused resumed-again || kw_fail "space does not resume after the hold"; }
audio_arrives space-held
kw_log "ok: (a) space held for 3 s (left $held), one more press flips it, audio arrives"

# ---- (b) every key while the help box is open
sleep 2.5  # the level of the last speech falls off
kw_key F1
help="$(kw_box "$HELP_TITLE")" || kw_fail "F1 showed no help box"
for k in "${COMMAND_KEYS[@]}"; do kw_key "$k"; sleep 0.1; done
sleep 0.8
kw_count_is '#32770' 1 || kw_fail "with the help box open the keys opened more boxes: $(kw_wt list | grep -c '#32770') of class #32770"
kw_count_is KadenzwachtEinst 0 || kw_fail "F2 opened the settings window behind the help box"
kw_wt exists "$help" || kw_fail "the keys closed the help box"
kw_topmost_is "$hwnd" 1 || kw_fail "T reached the main window through the help box"
kw_ini_untouched "a key pressed in the help box"
kw_alive "with keys in the help box"
kw_screenshot boxes-help-keys >/dev/null
kw_key Return
kw_wait_gone "$help" "Return on the help box"
# The focused OK button takes the space bar; the main window must not see it.
kw_key F1
help="$(kw_box "$HELP_TITLE")" || kw_fail "F1 after the help box showed no help box"
kw_key space
kw_wait_gone "$help" "space on the help box's OK button"
sleep 0.6
! is_paused after-help || kw_fail "the space bar pressed in the help box paused the main window"
kw_count_is '#32770' 0 || kw_fail "a box is left open after the help box"
audio_arrives help
kw_log "ok: (b) keys in the help box: one box, no settings window, nothing switched, audio arrives"

# ---- (c) every key while the settings window is open
sleep 2.5
kw_open_settings
settings="$KW_SETTINGS"
kw_enabled_is "$hwnd" 0 || kw_fail "the main window is enabled while the settings window is open"
for k in "${COMMAND_KEYS[@]}" space; do kw_key "$k"; sleep 0.1; done
sleep 0.8
kw_count_is KadenzwachtEinst 1 || kw_fail "the keys opened a second settings window"
kw_count_is '#32770' 0 || kw_fail "a key reached the main window through the settings window and opened a box"
kw_enabled_is "$hwnd" 0 || kw_fail "the main window became enabled while the settings window is open"
kw_topmost_is "$hwnd" 1 || kw_fail "T reached the main window through the settings window"
kw_ini_untouched "a key pressed in the settings window"
# The letters went where the focus is, into a field of the settings window.
kw_wt dump "$settings" | awk -F'\t' '$2 == "Edit" && $3 ~ /[akqx]/ { found = 1 } END { exit !found }' ||
  kw_fail "the typed letters reached no field of the settings window:"$'\n'"$(kw_wt dump "$settings")"
kw_alive "with keys in the settings window"
kw_screenshot boxes-settings-keys >/dev/null
kw_press "$settings" "$KW_SETTINGS_CANCEL" "the settings window (\"Abbrechen\")"
kw_wait_until 3 kw_enabled_is "$hwnd" 1 || kw_fail "the main window stays disabled after \"Abbrechen\""
kw_ini_untouched "\"Abbrechen\" after the keys"
# The main window has the keys again: M switches the melody display and saves.
kw_key m
kw_expect_ini MelodieAnzeigen=0.00 -- "after M following the settings window (M did not reach the main window)"
# Without the melody display the level row moves up.
kw_frame "$KW_CW" "$KW_CH" melody=0
audio_arrives settings
kw_log "ok: (c) keys in the settings window stay there; afterwards the main window has them again, audio arrives"

kw_alive "before the end"
kw_quit
kw_log "ok: keys in boxes, $((SECONDS - t_start)) s"

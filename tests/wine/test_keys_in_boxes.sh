#!/usr/bin/env bash
# Keys held and hammered: the space bar held for 1.3 s pauses once and held
# for 1.7 s resumes once (the auto-repeat does nothing more; lamps checked
# while fast speech plays), M held switches the melody display and writes the
# file once; every command key while the help box is open, and while the
# settings window is open. The program must live through it, open no second
# box or window, keep the keys away from the main window while a box or the
# settings window has them, and go on receiving audio afterwards (the level
# meter fills while speech plays).
# duration: about 45 s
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
  local before during=0
  before="$(level_fill "$1-silent")"
  [ "$before" -le 10 ] || kw_fail "$1: the level meter holds $before fill pixels in silence"
  kw_mic_play "$KW_RUN/speech.wav"
  speech_shown() { during="$(kw_level_fill "$KW_PNG")"; [ "$during" -ge 40 ]; }
  kw_wait_for_shot 3 "boxes-level-$1-speech" speech_shown ||
    kw_fail "$1: no audio arrives: the level meter holds $before fill pixels in silence, $during while speech plays"
  kw_mic_wait
}
# level_fallen NAME: waits until the level of the last speech has fallen off.
level_fallen() {
  quiet() { [ "$(kw_level_fill "$KW_PNG")" -le 10 ]; }
  kw_wait_for_shot 6 "boxes-level-$1-falling" quiet || kw_fail "$1: the level of the last speech does not fall off ($KW_PNG)"
}

kw_up
kw_speech_clip "$KW_RUN/speech.wav" 3
kw_speech_clip "$KW_RUN/fast.wav" 30 250
kw_settings Untergrenze=2.00 Obergrenze=3.50
kw_ini_keep

kw_launch
hwnd="$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH" melody=1
kw_wait_capture
t_start=$SECONDS

# ---- (a) one press of the space bar pauses, the next resumes
kw_wait_for_shot 3 boxes-running kw_status_shows melody=1 lamp=0 || kw_fail "no \"Bitte sprechen …\" after the start ($KW_PNG)"
kw_frame "$KW_CW" "$KW_CH" melody=1
running="$(status_extent running)"
kw_key space
paused_shown() { paused="$(status_extent paused)"; [ "$paused" -gt "$running" ]; }
kw_wait_until 3 paused_shown || kw_fail "space did not pause (status text extent $running running, $paused after space)"
PAUSE_THRESHOLD=$(((running + paused) / 2))
kw_key space
resumed_shown() { ! is_paused resumed; }
kw_wait_until 3 resumed_shown || kw_fail "the second space did not resume"

# ---- held keys: one press, one action, however long the auto-repeat runs.
# Fast speech plays meanwhile: running, the red lamp shows it too fast for
# the range 2,0-3,5; paused, every lamp is dark.
kw_mic_play "$KW_RUN/fast.wav"
red_lit() {  # the red lamp's centre on its lit gradient in KW_PNG
  kw_lamp_look 0 1
  kw_between "$(kw_client_pixel "$KW_PNG" "$KW_LOOK_X" "$KW_LOOK_Y")" "$KW_LOOK_FILL" "$KW_LOOK_CENTRE" 24
}
wait_red() {  # NAME
  local end=$((SECONDS + 6))
  while :; do
    KW_PNG="$(kw_screenshot "boxes-$1")"
    red_lit && return 0
    [ "$SECONDS" -lt "$end" ] || kw_fail "$1: the red lamp did not light while fast speech plays ($KW_PNG)"
    sleep 0.2
  done
}
wait_red fast-speech

# hold_space SECONDS NAME STATE: holds space; screenshots from 0.3 s after the
# press to 0.5 s after the release must all show STATE (paused or running).
hold_space() {
  local seconds="$1" name="$2" want="$3" shots=0 i extent end
  xdotool keydown space
  sleep 0.3  # the look from 0.3 s into the hold on: a span of time, no state
  end=$(($(date +%s%N) + ($(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }') - 300) * 1000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    import -display ":$KW_DISPLAY_NUM" -window root "$KW_RUN/$name-$shots.png"
    shots=$((shots + 1))
    sleep 0.15  # the screenshots' pace over the span of the hold
  done
  xdotool keyup space
  sleep 0.5  # and until 0.5 s after the release: a span of time, no state
  import -display ":$KW_DISPLAY_NUM" -window root "$KW_RUN/$name-$shots.png"
  shots=$((shots + 1))
  kw_alive "while the space bar was held"
  for ((i = 0; i < shots; i++)); do
    kw_status "$KW_RUN/$name-$i.png"
    extent="${KW_STATUS_RIGHT[Grey]}"
    if [ "$want" = paused ]; then
      [ "$extent" -gt "$PAUSE_THRESHOLD" ] || kw_fail "$name: screenshot $i of $shots is not paused ($KW_RUN/$name-$i.png)"
      kw_check_lamps "$KW_RUN/$name-$i.png" -
    else
      [ "$extent" -le "$PAUSE_THRESHOLD" ] || kw_fail "$name: screenshot $i of $shots is paused ($KW_RUN/$name-$i.png)"
      kw_check_lamps "$KW_RUN/$name-$i.png" 0
    fi
  done
  cp "$KW_RUN/$name-$((shots - 1)).png" "$KW_ARTEFACTS/boxes-$name.png"
  kw_log "space held for $seconds s: $shots screenshots, all $want"
}
hold_space 1.3 held-pause paused
hold_space 1.7 held-resume running

# hold_m SECONDS VALUE: holds M; the melody switch is written once, at the
# press (a repeat would write the file again, and the last write would come
# at the end of the hold), and holds VALUE.
hold_m() {
  local pressed written
  pressed="$(date +%s.%N)"
  kw_hold m "$1"
  # A write by a late auto-repeat, which must not come, would land in this time.
  sleep 0.3
  kw_expect_ini "MelodieAnzeigen=$2" -- "after holding M for $1 s"
  written="$(stat -c '%.9Y' "$(kw_ini_path)")"
  # A file's time comes from the kernel's coarse clock, which may lag the
  # clock date reads by a few milliseconds.
  awk -v p="$pressed" -v w="$written" 'BEGIN { exit !(w >= p - 0.02 && w - p <= 0.6) }' ||
    kw_fail "holding M for $1 s: the settings file was last written $(awk -v p="$pressed" -v w="$written" 'BEGIN { printf "%.2f", w - p }') s after the press, not once at the press"
}
hold_m 1.3 0.00
# The display follows: without the melody panel the level row moves up, and
# the speech fills the level bar there.
kw_frame "$KW_CW" "$KW_CH" melody=0
[ "$(level_fill melody-off)" -ge 40 ] || kw_fail "after holding M the melody panel still shows (no level bar in the row of the picture without it)"
hold_m 1.7 1.00
kw_frame "$KW_CW" "$KW_CH" melody=1
[ "$(level_fill melody-on)" -ge 40 ] || kw_fail "after holding M again the melody panel does not show"
kill "$KW_PLAY_PID" 2>/dev/null || true
kw_mic_wait
kw_ini_keep
kw_log "ok: (a) space held 1.3 s paused once, 1.7 s resumed once; M held switched and saved once each time"

# ---- (b) every key while the help box is open
level_fallen help
kw_key F1
help="$(kw_box "$HELP_TITLE")" || kw_fail "F1 showed no help box"
kw_key --delay 100 "${COMMAND_KEYS[@]}"
kw_stays 0.8 "with the help box open the keys opened more boxes of class #32770" kw_count_is '#32770' 1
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
not_paused() { ! is_paused after-help; }
kw_stays 0.6 "the space bar pressed in the help box paused the main window" not_paused
kw_count_is '#32770' 0 || kw_fail "a box is left open after the help box"
audio_arrives help
kw_log "ok: (b) keys in the help box: one box, no settings window, nothing switched, audio arrives"

# ---- (c) every key while the settings window is open
level_fallen settings
kw_open_settings
settings="$KW_SETTINGS"
kw_enabled_is "$hwnd" 0 || kw_fail "the main window is enabled while the settings window is open"
kw_key --delay 100 "${COMMAND_KEYS[@]}" space
one_window_no_box() { kw_count_is KadenzwachtEinst 1 && kw_count_is '#32770' 0; }
kw_stays 0.8 "the keys opened a second settings window or, reaching the main window through it, a box" one_window_no_box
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

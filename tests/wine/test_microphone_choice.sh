#!/usr/bin/env bash
# Microphones by their full names. The sound server offers two sources whose
# descriptions agree in their first 31 characters (all that wave input
# reports) and one whose description ends in a blank. The microphone submenu
# is wide enough for the longer full name; the one of the two chosen in the
# menu is the one recording after two restarts (speech is played only into its
# sink); the one with the final blank is written in quotes and, found by its
# name alone, still chosen after a restart. A saved microphone that is not
# there: the default device records, and the status line says so in yellow.
# duration: about 45 s
# usage: test_microphone_choice.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

readonly NAME_L="Konferenzmikrofon Raum 12 Nord-links (Podium)"
readonly NAME_R="Konferenzmikrofon Raum 12 Nord-rechts (Fensterseite)"
readonly NAME_T="Mikrofonarray (USB-Headset Pro "  # 31 characters, the last a blank
readonly MAX_ENTRIES=8                             # the default and at most seven devices

kw_up
# L hears the harness's sink (silent in this test), R and T a sink of their
# own, which a low-latency stream keeps running as the harness does its own.
pactl load-module module-null-sink sink_name=kw_room sink_properties=device.description=KW-Saal >/dev/null
kw_start_bg keepalive-room pacat --playback --device=kw_room --latency-msec=20 --raw --rate=16000 --channels=1 \
  --format=s16le </dev/zero
kw_add_source kw_mic_l "$NAME_L" kw_sink.monitor
kw_add_source kw_mic_r "$NAME_R" kw_room.monitor
kw_add_source kw_mic_t "$NAME_T" kw_room.monitor
[ "$(pactl list sources | grep -c "Description: $NAME_T\$")" = 1 ] || kw_die "the source's description lost its final blank"
fixture="$KW_RUN/speech.wav"
kw_speech_clip "$fixture" 6

# open_microphones: the menu by Shift+F10 and the submenu "Mikrofon";
# SUBMENU_W is the submenu's width.
open_microphones() {
  local main k row
  row="$(kw_menu_row menu Mikrofon)"
  kw_focus "$KW_MAIN"
  main="$(kw_open_menu)"
  for ((k = 0; k <= row; k++)); do kw_key Down; done
  kw_open_submenu Mikrofon
  SUBMENU_W="$(kw_wt menus | awk -v main="$main" '$1 != main { print $4 }')"
}

# records_from_room WHAT: speech played into the room's sink reaches the level bar.
records_from_room() {
  kw_frame "$KW_CW" "$KW_CH"
  kw_mic_play_on kw_room "$fixture"
  kw_wait_for_fresh_audio 6 "microphone-$1" ||
    kw_fail "$1: speech into the room's sink never reached the level bar ($KW_LEVEL_PX level pixels in $KW_PNG)"
  kill "$KW_PLAY_PID" 2>/dev/null || true
  wait "$KW_PLAY_PID" 2>/dev/null || true
  kw_forget_pid "$KW_PLAY_PID"
}

restart() { kw_quit; kw_launch "after a restart"; }

# ---- full names in the menu, and the choice of one of the two alike
kw_settings
kw_launch
open_microphones
kw_key Escape Escape
needed="$(kw_wt textwidth "$NAME_R")"
cut="$(kw_wt textwidth "${NAME_R:0:31}")"
[ "$needed" -gt $((cut + 60)) ] || kw_die "the full and the cut name are too alike in width to tell ($needed, $cut)"
[ "$SUBMENU_W" -ge "$needed" ] ||
  kw_fail "the microphone submenu is $SUBMENU_W pixels wide; \"$NAME_R\" needs $needed (cut to 31 characters: $cut)"
kw_log "ok: the microphone submenu is $SUBMENU_W pixels wide, the full name needs $needed"

kw_choose_microphone "$NAME_R" $((MAX_ENTRIES - 1))
id="$(kw_ini_get MikrofonId)"
[ -n "$id" ] || kw_fail "the choice saved no endpoint id"
records_from_room "chosen"
for n in 1 2; do
  restart
  kw_microphone_saved "$NAME_R" && kw_ini_is MikrofonId "$id" || kw_fail "restart $n: the settings name '$(kw_saved_microphone)' $(kw_ini_get MikrofonId)"
  records_from_room "restart-$n"
done
kw_log "ok: \"$NAME_R\" ($id) chosen and recording after two restarts"

# ---- a name with a final blank: in quotes in the file, found by that name alone
kw_choose_microphone "$NAME_T" $((MAX_ENTRIES - 1))
kw_quit
kw_ini_is Mikrofon "\"$NAME_T\"" || kw_fail "the name with a final blank is saved as '$(kw_ini_get Mikrofon)'"
# As a file written before endpoint ids were kept: the name must find the device.
mapfile -t lines < <(kw_ini_text | sed 's/^MikrofonId=.*/MikrofonId=/')
kw_ini_write "${lines[@]}"
kw_launch "with the name alone"
records_from_room "final-blank"
kw_quit
kw_microphone_saved "$NAME_T" && [ -n "$(kw_ini_get MikrofonId)" ] || kw_fail "after the start the file names '$(kw_saved_microphone)' $(kw_ini_get MikrofonId)"
kw_log "ok: \"$NAME_T\" saved in quotes, found by its name after a restart"

# ---- a saved microphone that is missing
kw_settings Mikrofon=Ansteckmikrofon 'MikrofonId={0.0.1.00000000}.{00000000-0000-0000-0000-000000000000}'
kw_launch "with a missing microphone saved"
kw_frame "$KW_CW" "$KW_CH"
missing_named() { [ "${KW_STATUS_PX[Yellow]}" -ge 100 ] && [ "${KW_STATUS_PX[Grey]}" -le 3 ]; }
kw_wait_for_picture 3 microphone-missing missing_named ||
  kw_fail "no notice of the missing microphone: ${KW_STATUS_PX[Yellow]} yellow, ${KW_STATUS_PX[Grey]} grey status pixels in $KW_PNG"
kw_mic_play "$fixture"
kw_wait_for_fresh_audio 6 microphone-missing-default ||
  kw_fail "with the saved microphone missing the default device does not record ($KW_PNG)"
kw_quit
kw_ini_is Mikrofon Ansteckmikrofon || kw_fail "the missing microphone's name was not kept: '$(kw_ini_get Mikrofon)'"
kw_log "ok: a missing saved microphone is named (${KW_STATUS_PX[Yellow]} yellow pixels), the default records, the name stays"

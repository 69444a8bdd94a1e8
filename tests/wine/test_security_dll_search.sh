#!/usr/bin/env bash
# Libraries planted beside the program are not loaded. A folder like a
# download folder holds kadenzwacht.exe and a WINMM.dll, a gdiplus.dll, a
# COMCTL32.dll and a bcrypt.dll of somebody else's, each of which leaves a
# marker file when its code runs; Wine loads these four native-first, from the program's folder
# before its own, as Windows does with libraries that are not among its known
# DLLs. A small program that imports WINMM.dll in the usual way, started from
# the same folder, leaves the marker (so the planted library works and would
# be found); kadenzwacht.exe leaves none, paints its window, listens to the
# microphone and ends with exit code 0.
# usage: test_security_dll_search.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/planted_dll.sh"

kw_up
folder="$KW_RUN/prefix/drive_c/users/Downloads"
mkdir -p "$folder"
cp "$KW_EXE" "$folder/kadenzwacht.exe"

kw_plant_dlls "$folder" WINMM.dll gdiplus.dll COMCTL32.dll bcrypt.dll

export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winmm=n,b;gdiplus=n,b;comctl32=n,b;bcrypt=n,b"

kw_plant_control "$folder"

# Fails naming every planted library whose code ran.
no_planted_code() {
  local planted
  planted="$(kw_planted_code "$folder")"
  [ -z "$planted" ] || kw_fail "kadenzwacht.exe ran the code of the planted $planted($1)"
}

kw_speech_clip "$KW_RUN/speech.wav" 6
KW_EXE="$folder/kadenzwacht.exe" kw_start_app
KW_MAIN="$(kw_main_window)" || { no_planted_code "and showed no window"; kw_fail "no main window"; }
kw_focus "$KW_MAIN"
kw_client "$KW_MAIN"
kw_frame "$KW_CW" "$KW_CH"
kw_mic_play "$KW_RUN/speech.wav"
# Sound arriving and painted: wave input and GDI+ have both been called.
kw_wait_for_fresh_audio 8 dll-search-listening ||
  kw_fail "speech never reached the level bar ($KW_LEVEL_PX level pixels) in $KW_PNG"
kw_mic_wait
kw_quit
no_planted_code "while it ran"
kw_log "ok: kadenzwacht.exe loaded none of the planted WINMM.dll, gdiplus.dll, COMCTL32.dll, bcrypt.dll and listened"

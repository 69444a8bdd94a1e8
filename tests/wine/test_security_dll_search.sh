#!/usr/bin/env bash
# Libraries planted beside the program are not loaded. A folder like a
# download folder holds kadenzwacht.exe and a WINMM.dll, a gdiplus.dll and a
# COMCTL32.dll of somebody else's, each of which leaves a marker file when its
# code runs; Wine loads these three native-first, from the program's folder
# before its own, as Windows does with libraries that are not among its known
# DLLs. A small program that imports WINMM.dll in the usual way, started from
# the same folder, leaves the marker (so the planted library works and would
# be found); kadenzwacht.exe leaves none, paints its window, listens to the
# microphone and ends with exit code 0.
# usage: test_security_dll_search.sh KADENZWACHT_EXE WINTOOL_EXE LAYOUT_EXE
source "$(dirname "$0")/kit.sh" "$@"

kw_up
folder="$KW_RUN/prefix/drive_c/users/Downloads"
mkdir -p "$folder"
cp "$KW_EXE" "$folder/kadenzwacht.exe"

# The planted library: its DllMain writes NAME.geladen beside itself. It
# exports the one function the control program calls.
cat >"$KW_RUN/planted.c" <<'EOF'
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 16];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      lstrcatW(path, L".geladen");
      HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  }
  return TRUE;
}
__declspec(dllexport) DWORD WINAPI timeGetTime(void) { return 0; }
EOF
cat >"$KW_RUN/control.c" <<'EOF'
#include <windows.h>
#include <mmsystem.h>
int main(void) { return (int)(timeGetTime() & 0u); }
EOF
for dll in WINMM.dll gdiplus.dll COMCTL32.dll; do
  x86_64-w64-mingw32-gcc -shared -O1 -o "$folder/$dll" "$KW_RUN/planted.c" ||
    kw_die "could not build the planted $dll"
done
x86_64-w64-mingw32-gcc -O1 -o "$folder/control.exe" "$KW_RUN/control.c" -lwinmm ||
  kw_die "could not build the control program"

export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winmm=n,b;gdiplus=n,b;comctl32=n,b"

(cd "$folder" && wine control.exe </dev/null >>"$KW_RUN/control.log" 2>&1) || true
[ -f "$folder/WINMM.dll.geladen" ] ||
  kw_fail "the control program did not load the planted WINMM.dll: the setup cannot show a planted library"
rm -f "$folder/WINMM.dll.geladen"
kw_log "ok: a program that imports WINMM.dll plainly loads the planted one from its folder"

# Fails naming every planted library whose code ran.
no_planted_code() {
  local planted
  planted="$(find "$folder" -name '*.geladen' -printf '%f ' | sed 's/\.geladen//g')"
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
kw_log "ok: kadenzwacht.exe loaded none of the planted WINMM.dll, gdiplus.dll, COMCTL32.dll and listened"

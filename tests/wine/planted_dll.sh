# shellcheck shell=bash
# Helpers of the tests that plant libraries beside a program
# (tests/wine/test_security_*dll_search.sh); sourced after kit.sh.

# kw_plant_dlls FOLDER NAME...: builds, for each NAME (WINMM.dll, …), a library
# of that name in FOLDER whose DllMain leaves NAME.geladen beside it when its
# code runs. Each exports timeGetTime, which kw_plant_control calls.
kw_plant_dlls() {
  local folder="$1" name
  shift
  cat >"$KW_RUN/planted.c" <<'SRC'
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
SRC
  x86_64-w64-mingw32-gcc -shared -O1 -o "$KW_RUN/planted.dll" "$KW_RUN/planted.c" || kw_die "could not build the planted library"
  for name in "$@"; do cp "$KW_RUN/planted.dll" "$folder/$name"; done
}

# kw_plant_control FOLDER: a program in FOLDER that imports WINMM.dll in the
# ordinary way, run once there. With a planted WINMM.dll beside it and Wine's
# load order native-first, it must leave WINMM.dll.geladen: else the setup
# could not show a planted library at all. Removes the mark again.
kw_plant_control() {
  local folder="$1"
  printf '#include <windows.h>\n#include <mmsystem.h>\nint main(void) { return (int)(timeGetTime() & 0u); }\n' \
    >"$KW_RUN/control.c"
  x86_64-w64-mingw32-gcc -O1 -o "$folder/control.exe" "$KW_RUN/control.c" -lwinmm || kw_die "could not build the control program"
  (cd "$folder" && wine control.exe </dev/null >>"$KW_RUN/control.log" 2>&1) || true
  [ -f "$folder/WINMM.dll.geladen" ] ||
    kw_fail "the control program did not load the planted WINMM.dll: the setup cannot show a planted library"
  rm -f "$folder/WINMM.dll.geladen" "$folder/control.exe"
  kw_log "ok: a program that imports WINMM.dll plainly loads the planted one from its folder"
}

# kw_planted_code FOLDER: prints the names of the planted libraries whose code ran.
kw_planted_code() { find "$1" -name '*.geladen' -printf '%f ' | sed 's/\.geladen//g'; }

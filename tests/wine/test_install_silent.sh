#!/usr/bin/env bash
# The installer run silently (/S), each part in a fresh prefix:
# - per user: the files in %LOCALAPPDATA%\Programs\Kadenzwacht, the Start-menu
#   shortcut, no desktop shortcut, the uninstall entry in HKCU; the program
#   started from the shortcut's target shows its window and keeps its settings
#   in %APPDATA%\Kadenzwacht; installer and uninstaller carry the version
#   block and import only system libraries;
# - the silent uninstall refuses while Kadenzwacht runs, then removes files,
#   shortcut and entry and keeps the settings file byte for byte;
# - into a folder given with /D= (without blanks: Wine would quote the
#   argument, which /D= does not take): there, and nowhere else;
# - for all users with a desktop shortcut (/AllUsers /Desktop): the program
#   files folder, the common Start menu and desktop and the entry in HKLM, all
#   removed again by the silent uninstall.
# usage: test_install_silent.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

# Sets INST (Windows path of the installation folder), INST_U, MENU_LNK and
# DESKTOP_LNK (Linux paths) and ROOT (registry root) for a mode: user or all.
mode_paths() {
  if [ "$1" = given ]; then  # /D=, per user
    INST='C:\Werkzeuge\Kadenzwacht'
    MENU_LNK="$(kw_unix "$(kw_win_env APPDATA)")/Microsoft/Windows/Start Menu/Programs/Kadenzwacht.lnk"
    DESKTOP_LNK="$(kw_unix "$(kw_win_env USERPROFILE)")/Desktop/Kadenzwacht.lnk"
    ROOT=HKCU
  elif [ "$1" = all ]; then
    INST="$(kw_win_env ProgramFiles)\\Kadenzwacht"
    MENU_LNK="$(kw_unix "$(kw_win_env ProgramData)")/Microsoft/Windows/Start Menu/Programs/Kadenzwacht.lnk"
    DESKTOP_LNK="$(kw_unix "$(kw_win_env PUBLIC)")/Desktop/Kadenzwacht.lnk"
    ROOT=HKLM
  else
    INST="$(kw_win_env LOCALAPPDATA)\\Programs\\Kadenzwacht"
    MENU_LNK="$(kw_unix "$(kw_win_env APPDATA)")/Microsoft/Windows/Start Menu/Programs/Kadenzwacht.lnk"
    DESKTOP_LNK="$(kw_unix "$(kw_win_env USERPROFILE)")/Desktop/Kadenzwacht.lnk"
    ROOT=HKCU
  fi
  INST_U="$(kw_unix "$INST")"
}

expect_value() {  # ROOT NAME EXPECTED
  local got
  got="$(kw_reg_value "$1" "$2")" || kw_fail "the uninstall entry in $1 has no value $2"
  [ "$got" = "$3" ] || kw_fail "$1 uninstall entry: $2 is '$got', expected '$3'"
}

# The files, the shortcut and the entry of an installation in mode $1.
expect_installed() {
  mode_paths "$1"
  local listed
  listed="$(cd "$INST_U" 2>/dev/null && ls | tr '\n' ' ')" || kw_fail "no installation folder $INST"
  [ "$listed" = "Anleitung.html LICENSE.txt Lizenzen-Analyse.txt kadenzwacht-analyse.exe kadenzwacht.exe uninstall.exe " ] ||
    kw_fail "the installation folder $INST holds: $listed"
  local f
  for f in kadenzwacht.exe kadenzwacht-analyse.exe Anleitung.html LICENSE.txt Lizenzen-Analyse.txt; do
    cmp -s "$INST_U/$f" "$KW_FILES/$f" || kw_fail "the installed $f differs from the packaged one"
  done
  [ -f "$MENU_LNK" ] || kw_fail "no Start-menu shortcut at $MENU_LNK"
  [ "$(kw_lnk_target "$MENU_LNK")" = "$INST\\kadenzwacht.exe" ] ||
    kw_fail "the Start-menu shortcut points at '$(kw_lnk_target "$MENU_LNK")', expected '$INST\\kadenzwacht.exe'"
  expect_value "$ROOT" DisplayName Kadenzwacht
  expect_value "$ROOT" DisplayVersion "$KW_VERSION"
  expect_value "$ROOT" Publisher Kadenzwacht-Projekt
  expect_value "$ROOT" DisplayIcon "$INST\\kadenzwacht.exe,0"
  expect_value "$ROOT" InstallLocation "$INST"
  expect_value "$ROOT" UninstallString "\"$INST\\uninstall.exe\""
  expect_value "$ROOT" QuietUninstallString "\"$INST\\uninstall.exe\" /S"
  expect_value "$ROOT" NoModify 0x1
  local size
  size="$(kw_reg_value "$ROOT" EstimatedSize)" || kw_fail "no EstimatedSize"
  # In KiB: the program alone is several hundred.
  [ $((size)) -ge 200 ] && [ $((size)) -le 20000 ] || kw_fail "EstimatedSize is $size KiB"
  local other=HKLM
  [ "$ROOT" = HKCU ] || other=HKCU
  ! kw_reg_entry_exists "$other" || kw_fail "an uninstall entry in $other as well"
}

# Silent uninstall in mode $1 through the entry's quiet command line; the
# uninstaller continues from a copy of itself, so its end is waited for.
uninstall_silently() {
  mode_paths "$1"
  local line rc
  line="$(kw_reg_value "$ROOT" QuietUninstallString)" || kw_fail "no QuietUninstallString"
  rc="$(kw_run_command_line "$line")"
  [ "$rc" = 0 ] || kw_fail "the silent uninstall ended with $rc"
  kw_wait_for "the uninstaller's copy to end" 60 kw_uninstaller_copy_gone
  kw_wait_until 3 kw_all_gone "$INST_U" "$MENU_LNK" "$DESKTOP_LNK" ||
    kw_fail "after the silent uninstall: $(ls -d "$INST_U" "$MENU_LNK" "$DESKTOP_LNK" 2>/dev/null | tr '\n' ' ')left"
  kw_wait_until 5 kw_reg_entry_gone "$ROOT" || kw_fail "the uninstall entry in $ROOT is still there"
}

# ---------------------------------------------------------------- per user
kw_up
[ "$(kw_run_setup "$KW_SETUP" /S)" = 0 ] || kw_fail "the silent install did not end with 0 (see $KW_RUN/setup.log)"
expect_installed user
[ ! -e "$DESKTOP_LNK" ] || kw_fail "a desktop shortcut, which only /Desktop asks for"

# Started from what the shortcut names, like a click on it.
KW_EXE="$(kw_unix "$(kw_lnk_target "$MENU_LNK")")" kw_start_app
hwnd="$(kw_main_window)" || kw_fail "the installed program showed no main window within 10 s"
kw_screenshot install-silent-started >/dev/null
kw_stop_app "$hwnd"
[ -f "$(kw_ini_path)" ] || kw_fail "the installed program kept no settings file at $(kw_ini_path)"

kw_check_version_block "$KW_SETUP" "$KW_VERSION"
kw_check_version_block "$INST_U/uninstall.exe" "$KW_VERSION"
kw_check_system_imports "$KW_SETUP"
kw_check_system_imports "$INST_U/uninstall.exe"
# The plugins the installer unpacks and loads at run time.
for plugin in $(grep -Eo '\b[A-Za-z]+::' "$KW_KIT_DIR/../../installer/kadenzwacht.nsi" | sort -u | tr -d ':'); do
  kw_check_system_imports "/usr/share/nsis/Plugins/amd64-unicode/$plugin.dll"
done
kw_log "ok: silent install per user: files, Start-menu shortcut, HKCU entry; program started from the shortcut"
kw_down

# ---------------------------------------------------------------- silent uninstall
kw_up
[ "$(kw_run_setup "$KW_SETUP" /S)" = 0 ] || kw_fail "the silent install did not end with 0"
mode_paths user
kw_settings Untergrenze=3.80 Obergrenze=5.40 Messfenster=12.00 Vordergrund=0.00 MelodieUnten=2.50 MelodieOben=6.00 \
  MelodieAnzeigen=0.00 'Mikrofon=Headset – Grün' X=40.00 Y=30.00 B=600.00 H=420.00
KW_EXE="$INST_U/kadenzwacht.exe" kw_start_app
hwnd="$(kw_main_window)" || kw_fail "the installed program showed no main window"
# Waiting in place (_?=) gives the uninstaller's own exit code.
rc="$(kw_run_setup "$INST_U/uninstall.exe" /S "_?=$INST")"
[ "$rc" = 2 ] || kw_fail "the silent uninstall while Kadenzwacht runs ended with $rc, expected 2"
[ -f "$INST_U/kadenzwacht.exe" ] && [ -f "$MENU_LNK" ] && kw_reg_entry_exists HKCU ||
  kw_fail "the refused uninstall removed something"
kw_stop_app "$hwnd"
ini_before="$(sha256sum <"$(kw_ini_path)")"
uninstall_silently user
[ "$(sha256sum <"$(kw_ini_path)" 2>/dev/null)" = "$ini_before" ] || kw_fail "the silent uninstall changed or removed the settings file"
kw_log "ok: silent uninstall refused while running, then removed files, shortcut and entry; settings kept"
kw_down

# ---------------------------------------------------------------- a folder given with /D=
kw_up
[ "$(kw_run_setup "$KW_SETUP" /S '/D=C:\Werkzeuge\Kadenzwacht')" = 0 ] ||
  kw_fail "the silent install into a given folder did not end with 0"
expect_installed given
[ ! -e "$(kw_unix "$(kw_win_env LOCALAPPDATA)")/Programs/Kadenzwacht" ] || kw_fail "files in the default folder too"
uninstall_silently given
kw_log "ok: silent install into the folder given with /D=, removed by the silent uninstall"
kw_down

# ---------------------------------------------------------------- for all users
kw_up
[ "$(kw_run_setup "$KW_SETUP" /S /AllUsers /Desktop)" = 0 ] || kw_fail "the silent install for all users did not end with 0"
expect_installed all
[ "$(kw_lnk_target "$DESKTOP_LNK" 2>/dev/null)" = "$INST\\kadenzwacht.exe" ] || kw_fail "no desktop shortcut to the program at $DESKTOP_LNK"
[ ! -e "$(kw_unix "$(kw_win_env LOCALAPPDATA)")/Programs/Kadenzwacht" ] || kw_fail "files in the user's programs folder too"
uninstall_silently all
kw_log "ok: silent install for all users in $INST with desktop shortcut and HKLM entry, removed by the silent uninstall"

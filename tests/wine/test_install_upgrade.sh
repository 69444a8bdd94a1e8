#!/usr/bin/env bash
# Installing over an older version: while the older Kadenzwacht runs, the
# silent installer refuses and changes nothing; once it is closed, the new
# version replaces the program in place, the uninstall entry names the new
# version, and the settings file is the same byte for byte and in effect.
# usage: test_install_upgrade.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

kw_up
# The older version: the same installer script at version 1.9, with a program
# that differs from the new one in its bytes (a trailing mark the loader ignores).
old="$KW_RUN/old-files"
mkdir -p "$old"
cp "$KW_FILES"/* "$old/"
printf 'Kadenzwacht 1.9' >>"$old/kadenzwacht.exe"
bash "$KW_KIT_DIR/../../installer/build-installer.sh" 1.9 "$old" "$KW_RUN/Kadenzwacht-1.9-Setup.exe" >>"$KW_RUN/setup.log" 2>&1 ||
  kw_fail "the older installer could not be made (see $KW_RUN/setup.log)"
[ "$(kw_run_setup "$KW_RUN/Kadenzwacht-1.9-Setup.exe" /S)" = 0 ] || kw_fail "the older version did not install"
inst="$(kw_win_env LOCALAPPDATA)\\Programs\\Kadenzwacht"
inst_u="$(kw_unix "$inst")"
[ "$(kw_reg_value HKCU DisplayVersion)" = 1.9 ] || kw_fail "the older version's entry says $(kw_reg_value HKCU DisplayVersion)"

# Settings as the older version left them: written by it, from values a user chose.
kw_settings Untergrenze=3.90 Obergrenze=5.30 Messfenster=14.00 Vordergrund=0.00 MelodieUnten=2.40 MelodieOben=5.60 \
  MelodieAnzeigen=1.00 'Mikrofon=Studio-Mikrofon Ω (USB) – Grün' X=50.00 Y=40.00 B=610.00 H=450.00
KW_EXE="$inst_u/kadenzwacht.exe" kw_start_app
hwnd="$(kw_main_window)" || kw_fail "the older version showed no window"
KW_MAIN="$hwnd" kw_wait_capture  # running, not starting

rc="$(kw_run_setup "$KW_SETUP" /S)"
[ "$rc" = 2 ] || kw_fail "the silent install over a running Kadenzwacht ended with $rc, expected 2"
cmp -s "$inst_u/kadenzwacht.exe" "$old/kadenzwacht.exe" || kw_fail "the refused install replaced the running program"
[ "$(kw_reg_value HKCU DisplayVersion)" = 1.9 ] || kw_fail "the refused install changed the entry"
kw_stop_app "$hwnd"

ini="$(kw_ini_path)"
before="$(sha256sum <"$ini") $(stat -c %s "$ini")"
[ "$(kw_run_setup "$KW_SETUP" /S)" = 0 ] || kw_fail "the silent install over the older version did not end with 0"
[ "$(sha256sum <"$ini") $(stat -c %s "$ini")" = "$before" ] || kw_fail "the install over the older version changed the settings file"
cmp -s "$inst_u/kadenzwacht.exe" "$KW_FILES/kadenzwacht.exe" || kw_fail "the program was not replaced by the new version"
[ "$(kw_reg_value HKCU InstallLocation)" = "$inst" ] || kw_fail "the new version went to $(kw_reg_value HKCU InstallLocation)"
[ "$(kw_reg_value HKCU DisplayVersion)" = "$KW_VERSION" ] || kw_fail "the entry says version $(kw_reg_value HKCU DisplayVersion)"
[ "$(cd "$inst_u" && ls | tr '\n' ' ')" = "Anleitung.html LICENSE.txt Lizenzen-Analyse.txt kadenzwacht-analyse.exe kadenzwacht.exe uninstall.exe " ] ||
  kw_fail "the folder holds: $(ls "$inst_u" | tr '\n' ' ')"
! kw_reg_entry_exists HKLM || kw_fail "a second uninstall entry in HKLM"

# The new version runs with the kept settings: not topmost (Vordergrund=0), at the saved place.
KW_EXE="$inst_u/kadenzwacht.exe" kw_start_app
hwnd="$(kw_main_window)" || kw_fail "the new version showed no window"
kw_wt state "$hwnd" | grep -q 'topmost=0' || kw_fail "the kept setting Vordergrund=0 is not in effect: $(kw_wt state "$hwnd")"
[ "$(kw_wt rect "$hwnd")" = "50 40 560 410" ] || kw_fail "the window is at $(kw_wt rect "$hwnd"), the kept settings say 50 40 560 410"
kw_screenshot install-upgrade-started >/dev/null
kw_stop_app "$hwnd"
[ "$(kw_ini_get Mikrofon)" = 'Studio-Mikrofon Ω (USB) – Grün' ] || kw_fail "the device name became '$(kw_ini_get Mikrofon)'"
kw_log "ok: 1.9 -> $KW_VERSION refused while running, then installed in place; settings file byte for byte the same"

#!/usr/bin/env bash
# The portable zip: it holds the program, the guide and the licence, the same
# files the installer carries; unpacked into a temporary folder (with blanks
# and an umlaut in its name) the program starts there and shows its window,
# keeps its settings where it always does (%APPDATA%\Kadenzwacht), writes
# nothing beside itself and registers nothing.
# usage: test_portable_zip.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

listing="$(unzip -Z1 "$KW_PORTABLE" | sort | tr '\n' ' ')"
[ "$listing" = "Anleitung.html LICENSE.txt Lizenzen-Analyse.txt kadenzwacht-analyse.exe kadenzwacht.exe " ] || kw_fail "the zip holds: $listing"

kw_up
temp="$(kw_unix "$(kw_win_env TEMP)")"
folder="$(mktemp -d "$temp/Vortrag Übung XXXXXX")"
unzip -q "$KW_PORTABLE" -d "$folder"
for f in kadenzwacht.exe kadenzwacht-analyse.exe Anleitung.html LICENSE.txt Lizenzen-Analyse.txt; do
  cmp -s "$folder/$f" "$KW_FILES/$f" || kw_fail "the zip's $f differs from the installer's"
done
before="$(cd "$folder" && find . -printf '%p %s %T@\n' | sort)"

KW_EXE="$folder/kadenzwacht.exe" kw_start_app
hwnd="$(kw_main_window)" || kw_fail "the program from the zip showed no window within 10 s"
kw_screenshot portable-started >/dev/null
kw_stop_app "$hwnd"

[ -f "$(kw_ini_path)" ] || kw_fail "no settings file at $(kw_ini_path)"
[ "$(cd "$folder" && find . -printf '%p %s %T@\n' | sort)" = "$before" ] ||
  kw_fail "the program changed its folder:"$'\n'"$(cd "$folder" && find . | sort)"
! kw_reg_entry_exists HKCU && ! kw_reg_entry_exists HKLM || kw_fail "the portable program registered an uninstall entry"
kw_log "ok: the zip's program ran from $folder; settings in %APPDATA%, its folder unchanged"

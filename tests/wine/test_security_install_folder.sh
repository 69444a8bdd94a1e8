#!/usr/bin/env bash
# The installer writes only where its files overwrite nothing of anybody's and
# where others cannot change them afterwards:
# - silently (/S /D=) into a folder that holds a LICENSE.txt and an
#   Anleitung.html of the user's own: refused with exit code 2, the user's
#   files as they were, nothing installed, no uninstall entry;
# - into a new Kadenzwacht folder below it: installed there, and the silent
#   uninstall removes that folder and leaves the user's files;
# - for all users into a folder outside the program files folder: refused
#   with 2, silently and in the wizard (a box that names the program files
#   folder, and the wizard stays on its folder page);
# - in the wizard, a foreign folder typed into the folder field: a box saying
#   it holds other files, the page stays, and a new folder typed then installs.
# usage: test_security_install_folder.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

IDOK=1

page() { wizard="$(kw_dialog_with "$1" 10)" || kw_fail "no page showing '$1' within 10 s"; }
folder_field() { kw_wt dump "$wizard" | awk -F'\t' '$2 == "Edit" { print $3; exit }'; }

# The user's own folder with files named like the installer's.
own='C:\users\Public\Documents\Eigenes'
own_files() {
  own_u="$(kw_unix "$own")"
  mkdir -p "$own_u"
  printf 'Meine eigene Lizenz\r\n' >"$own_u/LICENSE.txt"
  printf '<p>Meine eigene Anleitung</p>\r\n' >"$own_u/Anleitung.html"
  own_sums="$(cd "$own_u" && sha256sum LICENSE.txt Anleitung.html)"
}
own_files_kept() {
  [ "$(cd "$own_u" && sha256sum LICENSE.txt Anleitung.html 2>/dev/null)" = "$own_sums" ] ||
    kw_fail "$1 changed or removed the user's own files in $own: $(ls -A "$own_u" | tr '\n' ' ')"
}

# ---------------------------------------------------------------- silent
kw_up
own_files
rc="$(kw_run_setup "$KW_SETUP" /S "/D=$own")"
[ "$rc" = 2 ] || kw_fail "the silent install into a folder with the user's files ended with $rc, expected 2"
own_files_kept "the refused install"
[ "$(ls -A "$own_u" | tr '\n' ' ')" = "Anleitung.html LICENSE.txt " ] || kw_fail "the refused install wrote into $own: $(ls -A "$own_u")"
! kw_reg_entry_exists HKCU || kw_fail "the refused install left an uninstall entry"
kw_log "ok: silent install into a foreign folder refused with 2, the user's files untouched"

rc="$(kw_run_setup "$KW_SETUP" /S "/D=$own\\Kadenzwacht")"
[ "$rc" = 0 ] || kw_fail "the silent install into a new folder below the user's ended with $rc"
[ "$(ls "$own_u/Kadenzwacht" | tr '\n' ' ')" = "Anleitung.html LICENSE.txt Lizenzen-Analyse.txt kadenzwacht-analyse.exe kadenzwacht.exe uninstall.exe " ] ||
  kw_fail "the new folder holds: $(ls "$own_u/Kadenzwacht" | tr '\n' ' ')"
# An installation in place again (an update) is no foreign folder.
rc="$(kw_run_setup "$KW_SETUP" /S "/D=$own\\Kadenzwacht")"
[ "$rc" = 0 ] || kw_fail "installing again into the same folder ended with $rc"
line="$(kw_reg_value HKCU QuietUninstallString)" || kw_fail "no QuietUninstallString"
[ "$(kw_run_command_line "$line")" = 0 ] || kw_fail "the silent uninstall did not end with 0"
kw_wait_until 15 kw_all_gone "$own_u/Kadenzwacht" || kw_fail "the uninstall left $(ls -A "$own_u/Kadenzwacht" | tr '\n' ' ')"
own_files_kept "the install into a folder below and its uninstall"
kw_log "ok: installed into a new Kadenzwacht folder below the user's, installed again in place, uninstalled; the user's files kept"

rc="$(kw_run_setup "$KW_SETUP" /S /AllUsers '/D=C:\Werkzeuge\Kadenzwacht')"
[ "$rc" = 2 ] || kw_fail "the silent install for all users outside the program files folder ended with $rc, expected 2"
[ ! -e "$(kw_unix 'C:\Werkzeuge')" ] || kw_fail "the refused install for all users wrote C:\\Werkzeuge"
! kw_reg_entry_exists HKLM || kw_fail "the refused install for all users left an uninstall entry"
rc="$(kw_run_setup "$KW_SETUP" /S /AllUsers '/D=C:\Programme-nicht\Kadenzwacht')"
[ "$rc" = 2 ] || kw_fail "a folder whose name only begins like the program files folder's ended with $rc, expected 2"
kw_log "ok: silent install for all users outside the program files folder refused with 2"
kw_down

# ---------------------------------------------------------------- wizard
kw_up
own_files
kw_start_wizard
page "Dieser Assistent installiert die Kadenzwacht $KW_VERSION"
press "$wizard" "$IDOK"
page "Für wen soll die Kadenzwacht installiert werden?"
press "$wizard" "&Für alle Benutzer dieses Computers"
press "$wizard" "$IDOK"
page "Zielordner auswählen"
program_files="$(kw_win_env ProgramFiles)"
kw_wt settext "$wizard" "$(folder_field)" 'C:\Werkzeuge\Kadenzwacht' >/dev/null || kw_fail "the folder field cannot be set"
press "$wizard" "$IDOK"
box="$(kw_dialog_with "nur in den Ordner „Programme“" 10)" || kw_fail "no box refusing a folder outside the program files folder"
kw_wt dump "$box" | grep -qF "$program_files" || kw_fail "the box does not name $program_files: $(kw_wt dump "$box")"
kw_screenshot install-folder-all-users-refused >/dev/null
press "$box" "$IDOK"
kw_wait_until 5 kw_window_gone "$box" || kw_fail "the box stayed open"
kw_dialog_with "Zielordner auswählen" 3 >/dev/null || kw_fail "the wizard left its folder page after the refusal"
[ ! -e "$(kw_unix 'C:\Werkzeuge')" ] || kw_fail "the refused folder was created"
kw_log "ok: the wizard refuses a folder for all users outside the program files folder and stays on the page"

# Back to "Nur für mich", and the user's folder typed in.
press "$wizard" 3  # Zurück
page "Für wen soll die Kadenzwacht installiert werden?"
press "$wizard" "&Nur für mich (empfohlen, ohne Administratorrechte)"
press "$wizard" "$IDOK"
page "Zielordner auswählen"
kw_wt settext "$wizard" "$(folder_field)" "$own" >/dev/null || kw_fail "the folder field cannot be set"
press "$wizard" "$IDOK"
box="$(kw_dialog_with "enthält schon andere Dateien" 10)" || kw_fail "no box refusing the folder with the user's files"
kw_screenshot install-folder-in-use >/dev/null
press "$box" "$IDOK"
kw_wait_until 5 kw_window_gone "$box" || kw_fail "the box stayed open"
kw_dialog_with "Zielordner auswählen" 3 >/dev/null || kw_fail "the wizard left its folder page after the refusal"
own_files_kept "the refused wizard"
kw_wt settext "$wizard" "$(folder_field)" "$own\\Kadenzwacht" >/dev/null || kw_fail "the folder field cannot be set"
press "$wizard" "$IDOK"
page "Kadenzwacht jetzt starten"
press "$wizard" "Kadenzwacht jetzt starten"  # not ticked: nothing to close afterwards
press "$wizard" "$IDOK"
kw_wait_until 10 kw_pid_gone "$setup_pid" || kw_fail "the installer did not end after Fertigstellen"
rc=0
wait "$setup_pid" || rc=$?
[ "$rc" = 0 ] || kw_fail "the installer ended with $rc"
[ -f "$own_u/Kadenzwacht/kadenzwacht.exe" ] || kw_fail "nothing installed in $own\\Kadenzwacht"
own_files_kept "the wizard's install"
kw_log "ok: the wizard refuses a folder with the user's files and installs into a new folder below it"

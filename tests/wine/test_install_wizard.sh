#!/usr/bin/env bash
# The installer and the uninstaller as a user sees them, driven by their
# buttons: started while Kadenzwacht runs, the installer asks to close it and
# goes on after "Wiederholen"; its pages are German; a folder picked with
# "Durchsuchen…" gets a Kadenzwacht folder of its own; a desktop shortcut comes
# on request; the finish page starts the program. The uninstaller asks whether
# to delete the settings, and with "Ja" removes them with everything else.
# The screenshots serve the guide (docs/anleitung.html).
# usage: test_install_wizard.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
kw_find_packages

IDOK=1 IDCANCEL=2 IDRETRY=4 IDYES=6

# press HWND BUTTON: clicks the button (its id or text) of the window; a page
# that has just come up may not hold its buttons yet, so it is tried for up to
# 5 s (a click that was posted is never repeated).
# has_button HWND ID: the window holds a button with that id.
has_button() { kw_wt dump "$1" | awk -F'\t' -v id="$2" '$1 == id && $2 == "Button" { found = 1 } END { exit !found }'; }

# page TEXT NAME: waits for the wizard page that shows TEXT, screenshots it as NAME.
page() {
  wizard="$(kw_dialog_with "$1" 10)" || kw_fail "no page showing '$1' within 10 s"
  # The page's buttons come after its text.
  kw_wait_for "the buttons of the page showing '$1'" 5 has_button "$wizard" "$IDOK"
  kw_screenshot "$2" >/dev/null
}

kw_up
inst="$(kw_win_env LOCALAPPDATA)\\Programs\\Kadenzwacht"
inst_u="$(kw_unix "$inst")"
menu_lnk="$(kw_unix "$(kw_win_env APPDATA)")/Microsoft/Windows/Start Menu/Programs/Kadenzwacht.lnk"
desktop_lnk="$(kw_unix "$(kw_win_env USERPROFILE)")/Desktop/Kadenzwacht.lnk"

# A Kadenzwacht that runs already (from the build, not installed: the installer
# knows it by its single-instance mutex alone).
kw_start_app
hwnd="$(kw_main_window)" || kw_fail "no main window"
kw_start_wizard
box="$(kw_dialog_with "Die Kadenzwacht läuft gerade." 30)" || kw_fail "the installer did not ask to close the running Kadenzwacht"
kw_wt dump "$box" | grep -q "^$IDRETRY	Button" || kw_fail "the box has no retry button: $(kw_wt dump "$box")"
kw_screenshot install-running >/dev/null
kw_stop_app "$hwnd"
press "$box" "$IDRETRY"

page "Dieser Assistent installiert die Kadenzwacht $KW_VERSION" install-welcome
press "$wizard" "$IDOK"
page "Für wen soll die Kadenzwacht installiert werden?" install-mode
press "$wizard" "Verknüpfung auf dem &Desktop anlegen"
ticked() { [ "$(kw_wt checked "$wizard" "Verknüpfung auf dem &Desktop anlegen")" = 1 ]; }
kw_wait_for "the desktop shortcut's box to be ticked" 5 ticked
kw_screenshot install-mode >/dev/null
press "$wizard" "$IDOK"
page "Zielordner auswählen" install-folder
kw_wt dump "$wizard" | grep -qF "	Edit	$inst" || kw_fail "the folder proposed is not $inst: $(kw_wt dump "$wizard" | grep Edit)"
# A folder picked with "Durchsuchen…" gets a folder of its own for the files:
# C:\windows is offered, its OK taken, and the page shows C:\windows\Kadenzwacht.
kw_wt settext "$wizard" "$inst" 'C:\windows' >/dev/null || kw_fail "the folder field cannot be set"
before_browse="$(kw_wt list | awk -F'\t' '$3 == "#32770" { print $1 }' | sort)"
press "$wizard" "$(kw_wt dump "$wizard" | awk -F'\t' '$2 == "Button" && $3 ~ /Durchsuchen/ { print $3; exit }')"
browse_box() {
  comm -13 <(printf '%s\n' "$before_browse") <(kw_wt list | awk -F'\t' '$2 == 1 && $3 == "#32770" { print $1 }' | sort) |
    head -n 1 | grep .
}
browse="$(kw_wait_until 10 browse_box && browse_box)" || kw_fail "Durchsuchen opened no folder dialog"
kw_wait_for "the folder dialog's buttons" 5 has_button "$browse" "$IDOK"
kw_screenshot install-browse >/dev/null
press "$browse" "$IDOK"
kw_wait_until 5 kw_window_gone "$browse" || kw_fail "the folder dialog stayed open after OK"
kw_wt dump "$wizard" | awk -F'\t' '$2 == "Edit" && tolower($3) == "c:\\windows\\kadenzwacht" { found = 1 } END { exit !found }' ||
  kw_fail "after Durchsuchen the folder is not C:\windows\Kadenzwacht: $(kw_wt dump "$wizard" | grep Edit)"
kw_wt settext "$wizard" 'C:\windows\Kadenzwacht' "$inst" >/dev/null || kw_fail "the folder field cannot be set back"
press "$wizard" "$IDOK"
page "Kadenzwacht jetzt starten" install-finish
press "$wizard" "$IDOK"
kw_wait_until 10 kw_pid_gone "$setup_pid" || kw_fail "the installer did not end after Fertigstellen"
rc=0
wait "$setup_pid" || rc=$?
[ "$rc" = 0 ] || kw_fail "the installer ended with $rc"

# "Kadenzwacht jetzt starten" was ticked: the installed program runs now.
hwnd="$(kw_main_window)" || kw_fail "the finish page did not start Kadenzwacht"
kw_wt close "$hwnd"
kw_wait_until 10 kw_window_gone "$hwnd" || kw_fail "the program started by the installer did not close"
kw_wait_until 5 test -f "$(kw_ini_path)" || kw_fail "no settings file after the first run"
for lnk in "$menu_lnk" "$desktop_lnk"; do
  [ -f "$lnk" ] || kw_fail "no shortcut at $lnk"
  [ "$(kw_lnk_target "$lnk")" = "$inst\\kadenzwacht.exe" ] || kw_fail "$lnk points at $(kw_lnk_target "$lnk")"
done
kw_log "ok: interactive install after closing the running program, desktop shortcut on request, started from the finish page"

# The uninstaller as Windows starts it; it goes on from a copy of itself.
line="$(kw_reg_value HKCU UninstallString)" || kw_fail "no UninstallString"
[ "$(kw_run_command_line "$line")" = 0 ] || kw_fail "the uninstaller did not start"
page "wird von Ihrem Computer entfernt" uninstall-confirm
press "$wizard" "$IDOK"
box="$(kw_dialog_with "Sollen auch Ihre Einstellungen gelöscht werden?" 10)" || kw_fail "the uninstaller did not ask about the settings"
kw_screenshot uninstall-question >/dev/null
press "$box" "$IDYES"
kw_wait_until 10 kw_window_gone "$box" || kw_fail "the question stayed open"
page "Die Deinstallation wurde erfolgreich abgeschlossen." uninstall-done
press "$wizard" "$IDOK"
kw_wait_until 10 kw_window_gone "$wizard" || kw_fail "the uninstaller did not close"
settings_dir="$(dirname "$(kw_ini_path)")"
kw_wait_for "the uninstaller's copy to end" 60 kw_uninstaller_copy_gone
kw_wait_until 3 kw_all_gone "$inst_u" "$menu_lnk" "$desktop_lnk" "$settings_dir" ||
  kw_fail "left after the uninstall: $(ls -d "$inst_u" "$menu_lnk" "$desktop_lnk" "$settings_dir" 2>/dev/null | tr '\n' ' ')"
! kw_reg_entry_exists HKCU || kw_fail "the uninstall entry is still there"
kw_log "ok: interactive uninstall asked about the settings and with Ja removed them with everything else"

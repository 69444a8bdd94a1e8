#!/usr/bin/env bash
# The installer in a download folder that holds planted libraries under the
# names Windows programs commonly look for beside themselves (NSIS's stub
# confines its search to System32 and loads its own libraries from there by
# full path): with Wine's load order native-first for all of them, the silent
# install runs none of their code and installs; the uninstaller, which
# continues from a copy of itself in a fresh temporary folder, with the same
# libraries planted in the installation folder, runs none of them either.
# usage: test_security_installer_dll_search.sh KADENZWACHT_EXE WINTOOL_EXE
source "$(dirname "$0")/kit.sh" "$@"
source "$KW_KIT_DIR/install_helpers.sh"
source "$KW_KIT_DIR/planted_dll.sh"
kw_find_packages

# Not planted, since under Wine they are loaded before the stub's first call
# could stop it: VERSION.dll, which Wine's own user32 imports (every program
# that imports user32 loads one planted beside it), and UxTheme.dll, which
# Wine loads while it prepares the process (with the program's folder in the
# search path; the stub's own SetDefaultDllDirectories and its load of
# UXTHEME.dll from System32 come after). On Windows user32 is a known DLL.
readonly NAMES="WINMM.dll COMCTL32.dll USERENV.dll SETUPAPI.dll apphelp.dll PROPSYS.dll dwmapi.dll
CRYPTBASE.dll OLEACC.dll CLBCATQ.dll NTMARTA.dll MSIMG32.dll SHFOLDER.dll RichEd20.dll TextShaping.dll profapi.dll"

kw_up
folder="$KW_RUN/prefix/drive_c/users/Downloads"
mkdir -p "$folder"
cp "$KW_SETUP" "$folder/"
# shellcheck disable=SC2086
kw_plant_dlls "$folder" $NAMES
overrides=""
for name in $NAMES; do overrides+=";$(tr '[:upper:]' '[:lower:]' <<<"${name%.dll}")=n,b"; done
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES$overrides"
kw_plant_control "$folder"

rc="$(kw_run_setup "$folder/$(basename "$KW_SETUP")" /S)"
planted="$(kw_planted_code "$folder")"
[ -z "$planted" ] || kw_fail "the installer ran the code of the planted $planted(exit code $rc)"
[ "$rc" = 0 ] || kw_fail "the silent install from the folder with planted libraries ended with $rc"
kw_log "ok: the installer ran none of $(wc -w <<<"$NAMES") planted libraries"

inst_u="$(kw_unix "$(kw_win_env LOCALAPPDATA)\\Programs\\Kadenzwacht")"
[ -f "$inst_u/uninstall.exe" ] || kw_fail "no uninstaller at $inst_u"
# shellcheck disable=SC2086
kw_plant_dlls "$inst_u" $NAMES
line="$(kw_reg_value HKCU QuietUninstallString)" || kw_fail "no QuietUninstallString"
[ "$(kw_run_command_line "$line")" = 0 ] || kw_fail "the silent uninstall did not start"
kw_wait_until 15 kw_all_gone "$inst_u/kadenzwacht.exe" "$inst_u/uninstall.exe" || kw_fail "the uninstall did not remove the program"
planted="$(kw_planted_code "$inst_u")"
[ -z "$planted" ] || kw_fail "the uninstaller ran the code of the planted $planted"
kw_log "ok: the uninstaller ran none of the libraries planted in the installation folder"

; The Kadenzwacht installer and its uninstaller, 64-bit, in German.
;
; Installs per user by default, without administrator rights, into the user's
; programs folder (%LOCALAPPDATA%\Programs\Kadenzwacht); for all users of the
; computer into the 64-bit program files folder on request. The settings file
; (%APPDATA%\Kadenzwacht\kadenzwacht.ini) belongs to the user, not to the
; installation: installing over an older version never touches it, and the
; uninstaller deletes it only when the user says so.
;
; Built by installer/build-installer.sh, which passes:
;   VERSION   the project version as shown ("2.0")
;   VERSION4  the same with four numbers ("2.0.0.0")
;   FILES     a folder with kadenzwacht.exe, Anleitung.html and LICENSE.txt
;   OUTFILE   the installer to write
;
; Command line (all optional; NSIS's own /S and /D=FOLDER work as usual):
;   /AllUsers     install for all users (needs administrator rights)
;   /CurrentUser  install for the current user only (the default)
;   /Desktop      also put a shortcut on the desktop
;
; Exit codes: 0 installed, 1 cancelled, 2 stopped because Kadenzwacht was still
; running (or another check failed), 740 administrator rights needed but the
; installer runs silently without them.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define PRODUCT "Kadenzwacht"
!define PUBLISHER "Kadenzwacht-Projekt"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kadenzwacht"
; Held by every running Kadenzwacht for its whole life (the single-instance rule).
!define INSTANCE_MUTEX "Kadenzwacht_EineInstanz"
!define ERROR_ELEVATION_REQUIRED 740

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
; Chosen in .onInit from the installation mode (or taken from /D=). The
; stand-in is never used as a folder: it tells .onInit that no /D= was given,
; and its last part is what "Durchsuchen…" appends to the folder the user
; picks, so that the files land in a folder of their own, not among others.
!define UNCHOSEN_DIR "nicht-gewaehlt\${PRODUCT}"
InstallDir "${UNCHOSEN_DIR}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var AllUsers        ; 1: for all users
Var ModeGiven       ; 1: /AllUsers or /CurrentUser on the command line
Var WantDesktop     ; 1: desktop shortcut
Var IsAdmin         ; 1: the process has administrator rights
Var DirGiven        ; 1: /D= on the command line
Var RadioUser
Var RadioAll
Var CheckDesktop

; ---------------------------------------------------------------- pages

!define MUI_ICON "${__FILEDIR__}/../res/kadenzwacht.ico"
!define MUI_UNICON "${__FILEDIR__}/../res/kadenzwacht.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/wizard.bmp"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert die Kadenzwacht ${VERSION}: die Ampel für Sprechtempo und Sprechmelodie.$\r$\n$\r$\nSie brauchen dafür keine Administratorrechte, solange Sie die Kadenzwacht nur für sich installieren.$\r$\n$\r$\nKlicken Sie auf „Weiter“, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kadenzwacht.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Kadenzwacht jetzt starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Anleitung.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Anleitung öffnen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

LangString KW_RUNNING ${LANG_GERMAN} "Die Kadenzwacht läuft gerade.$\r$\n$\r$\nBitte beenden Sie sie (Rechtsklick ins Fenster, „Beenden“, oder das Fenster schließen) und klicken Sie dann auf „Wiederholen“."
LangString KW_NEED_ADMIN ${LANG_GERMAN} "Für die Installation für alle Benutzer sind Administratorrechte nötig. Windows hat sie nicht erteilt.$\r$\n$\r$\nSie können die Kadenzwacht stattdessen nur für sich installieren."
LangString KW_UN_NEED_ADMIN ${LANG_GERMAN} "Die Kadenzwacht ist für alle Benutzer installiert. Zum Entfernen sind Administratorrechte nötig, und Windows hat sie nicht erteilt."
LangString KW_ASK_SETTINGS ${LANG_GERMAN} "Sollen auch Ihre Einstellungen gelöscht werden?$\r$\n$\r$\nDas sind Ihre Tempo- und Melodiegrenzen, das gewählte Mikrofon und die Fensterposition. Wenn Sie die Kadenzwacht später wieder installieren, sind sie sonst gleich wieder da."

; ---------------------------------------------------------------- version block

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Kadenzwacht - Installation und Deinstallation"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "© ${PUBLISHER}"

; ---------------------------------------------------------------- shared helpers

; CheckRunning: while a Kadenzwacht runs, asks the user to close it and try
; again. Pushes 1 when none runs (any more), 0 when the user cancelled (a
; silent run counts as cancelled). The program holds its single-instance
; mutex as long as it runs; a mutex that exists but may not be opened
; (another session's, another user's rights) counts as running too.
!macro DEFINE_CHECK_RUNNING UN
Function ${UN}CheckRunning
  Push $0
  Push $1
  check:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p.r0 ?e'
    Pop $1
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $1 <> 5  ; not ERROR_ACCESS_DENIED: there is no such mutex
      StrCpy $0 1
      Goto done
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(KW_RUNNING)" /SD IDCANCEL IDRETRY check
    StrCpy $0 0
  done:
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro DEFINE_CHECK_RUNNING ""
!insertmacro DEFINE_CHECK_RUNNING "un."

; CheckAdmin: sets $IsAdmin.
!macro DEFINE_CHECK_ADMIN UN
Function ${UN}CheckAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${Else}
    StrCpy $IsAdmin 0
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_CHECK_ADMIN ""
!insertmacro DEFINE_CHECK_ADMIN "un."

; ---------------------------------------------------------------- installer

; SetMode: shell folders, registry root and default folder for $AllUsers. A
; folder given with /D= stays; an earlier installation in the same mode gives
; its folder, so that a newer version replaces it in place.
Function SetMode
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $DirGiven == 1
    Return
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${ElseIf} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    ; FOLDERID_UserProgramFiles, which Windows places in %LOCALAPPDATA%\Programs
    GetKnownFolderPath $0 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
    ${If} $0 == ""
      StrCpy $0 "$LOCALAPPDATA\Programs"
    ${EndIf}
    StrCpy $INSTDIR "$0\${PRODUCT}"
  ${EndIf}
FunctionEnd

; Elevate: starts this installer again with administrator rights for an
; installation for all users. Pushes 1 when Windows started it, else 0.
Function Elevate
  StrCpy $0 "/AllUsers"
  ${If} $WantDesktop == 1
    StrCpy $0 "$0 /Desktop"
  ${EndIf}
  ClearErrors
  ExecShell "runas" "$EXEPATH" "$0"
  ${If} ${Errors}
    Push 0
  ${Else}
    Push 1
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $DirGiven 0
  ${If} $INSTDIR != "${UNCHOSEN_DIR}"
    StrCpy $DirGiven 1
  ${EndIf}
  ${GetParameters} $R0
  StrCpy $AllUsers 0
  StrCpy $ModeGiven 0
  StrCpy $WantDesktop 0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/Desktop" $R1
  ${IfNot} ${Errors}
    StrCpy $WantDesktop 1
  ${EndIf}

  Call CheckAdmin
  ${If} $AllUsers == 1
  ${AndIf} $IsAdmin == 0
    ${If} ${Silent}
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
    Call Elevate
    Pop $0
    ${If} $0 == 1
      Quit
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "$(KW_NEED_ADMIN)"
    StrCpy $AllUsers 0
    StrCpy $ModeGiven 0
  ${EndIf}
  Call SetMode

  Call CheckRunning
  Pop $0
  ${If} $0 == 0
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

Function ModePage
  ${If} $ModeGiven == 1
    Abort  ; chosen on the command line (also when started again with administrator rights)
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Installationsart" "Für wen soll die Kadenzwacht installiert werden?"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "&Nur für mich (empfohlen, ohne Administratorrechte)"
  Pop $RadioUser
  ${NSD_CreateLabel} 12u 13u -12u 20u "In Ihren persönlichen Programmordner. Nur Sie sehen die Kadenzwacht im Startmenü."
  Pop $0
  ${NSD_CreateRadioButton} 0 40u 100% 12u "&Für alle Benutzer dieses Computers"
  Pop $RadioAll
  ${NSD_CreateLabel} 12u 53u -12u 20u "In den Ordner „Programme“. Dafür fragt Windows nach Administratorrechten."
  Pop $0
  ${NSD_CreateCheckbox} 0 90u 100% 12u "Verknüpfung auf dem &Desktop anlegen"
  Pop $CheckDesktop
  ${If} $AllUsers == 1
    ${NSD_Check} $RadioAll
  ${Else}
    ${NSD_Check} $RadioUser
  ${EndIf}
  ${If} $WantDesktop == 1
    ${NSD_Check} $CheckDesktop
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $CheckDesktop $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $WantDesktop 1
  ${Else}
    StrCpy $WantDesktop 0
  ${EndIf}
  ${NSD_GetState} $RadioAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  ${If} $AllUsers == 1
  ${AndIf} $IsAdmin == 0
    Call Elevate
    Pop $0
    ${If} $0 == 1
      Quit
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "$(KW_NEED_ADMIN)"
    Abort  ; stay on the page
  ${EndIf}
  Call SetMode
FunctionEnd

Section "-Kadenzwacht"
  ; The user may have started Kadenzwacht while the assistant was open.
  Call CheckRunning
  Pop $0
  ${If} $0 == 0
    SetErrorLevel 2
    Abort "$(KW_RUNNING)"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${FILES}\kadenzwacht.exe"
  File "${FILES}\Anleitung.html"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kadenzwacht.exe" "" "$INSTDIR\kadenzwacht.exe" 0 \
    SW_SHOWNORMAL "" "Ampel für Sprechtempo und Sprechmelodie"
  ${If} $WantDesktop == 1
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\kadenzwacht.exe" "" "$INSTDIR\kadenzwacht.exe" 0 \
      SW_SHOWNORMAL "" "Ampel für Sprechtempo und Sprechmelodie"
  ${EndIf}

  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\kadenzwacht.exe,0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr SHCTX "${UNINST_KEY}" "URLInfoAbout" "https://kadenzwacht.example/"
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; ---------------------------------------------------------------- uninstaller

Function un.onInit
  ; This installation is the one for all users when the machine-wide entry
  ; names this folder; otherwise it is the current user's.
  Call un.CheckAdmin
  SetShellVarContext current
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
    ${If} $IsAdmin == 0
      ${If} ${Silent}
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
        Quit
      ${EndIf}
      ClearErrors
      ExecShell "runas" "$EXEPATH" "_?=$INSTDIR"
      ${IfNot} ${Errors}
        Quit
      ${EndIf}
      MessageBox MB_OK|MB_ICONSTOP "$(KW_UN_NEED_ADMIN)"
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
  ${EndIf}

  Call un.CheckRunning
  Pop $0
  ${If} $0 == 0
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CheckRunning
  Pop $0
  ${If} $0 == 0
    SetErrorLevel 2
    Abort "$(KW_RUNNING)"
  ${EndIf}

  ; Only what the installer put there: anything else in the folder stays, and
  ; so does the folder then.
  Delete "$INSTDIR\kadenzwacht.exe"
  Delete "$INSTDIR\Anleitung.html"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINST_KEY}"

  ; The settings are the user's own, also after an installation for all
  ; users: a silent uninstall keeps them.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(KW_ASK_SETTINGS)" /SD IDNO IDNO +2
    Call un.DeleteSettings
SectionEnd

Function un.DeleteSettings
  ; %APPDATA% of the user who runs the uninstaller, whatever the mode.
  SetShellVarContext current
  Delete "$APPDATA\${PRODUCT}\kadenzwacht.ini"
  ; The rehearsal log beside it, kept only if the user turned it on: "Ja"
  ; means nothing of the program's stays behind.
  Delete "$APPDATA\${PRODUCT}\verlauf.csv"
  RMDir "$APPDATA\${PRODUCT}"
FunctionEnd

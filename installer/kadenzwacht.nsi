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
;   FILES     a folder with kadenzwacht.exe, Anleitung.html, LICENSE.txt,
;             kadenzwacht-analyse.exe and Lizenzen-Analyse.txt
;   OUTFILE   the installer to write
;
; Command line (all optional; NSIS's own /S and /D=FOLDER work as usual):
;   /AllUsers     install for all users (needs administrator rights)
;   /CurrentUser  install for the current user only (the default)
;   /Desktop      also put a shortcut on the desktop
;
; Exit codes: 0 installed, 1 cancelled, 2 stopped because Kadenzwacht was still
; running or the folder may not take the files (see CheckFolder), 740
; administrator rights needed but the installer runs silently without them.
;
; The folder: the files go only into an empty (or new) folder or into the
; folder of an earlier Kadenzwacht, so that they overwrite nothing of the
; user's and the uninstaller, which deletes them by name, deletes nothing of
; the user's either. For all users only below the program files folder, whose
; rights let none but administrators change what lies there.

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
; The standard size lines print "1017.0 KB" with a decimal point; a program
; of one megabyte needs no such line.
SpaceTexts none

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
!define MUI_ABORTWARNING_TEXT "Möchten Sie die Installation der Kadenzwacht wirklich abbrechen?"

; The standard texts name the program with its version ("Kadenzwacht 2.0",
; broken across the title's lines) and call a folder "Verzeichnis"; these say
; it as the program's own texts do.
!define MUI_WELCOMEPAGE_TITLE "Willkommen zur Installation$\r$\nder Kadenzwacht"
!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert die Kadenzwacht ${VERSION}: die Ampel für Sprechtempo und Sprechmelodie.$\r$\n$\r$\nSie brauchen dafür keine Administratorrechte, solange Sie die Kadenzwacht nur für sich installieren.$\r$\n$\r$\nKlicken Sie auf „Weiter“, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
Page custom ModePage ModePageLeave
!define MUI_PAGE_HEADER_TEXT "Zielordner auswählen"
!define MUI_PAGE_HEADER_SUBTEXT "In welchen Ordner soll die Kadenzwacht installiert werden?"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Die Kadenzwacht wird in den unten angegebenen Ordner installiert. Für einen anderen Ordner klicken Sie auf „Durchsuchen“.$\r$\n$\r$\nKlicken Sie auf „Installieren“, um die Installation zu starten."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Zielordner"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "Wird installiert …"
!define MUI_PAGE_HEADER_SUBTEXT "Bitte warten Sie, während die Kadenzwacht installiert wird."
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Die Kadenzwacht ist installiert"
!define MUI_FINISHPAGE_TEXT "Die Kadenzwacht ${VERSION} ist jetzt auf Ihrem Computer installiert.$\r$\n$\r$\nKlicken Sie auf „Fertigstellen“, um den Assistenten zu schließen."
!define MUI_FINISHPAGE_RUN "$INSTDIR\kadenzwacht.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Kadenzwacht jetzt starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Anleitung.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Anleitung öffnen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "Kadenzwacht entfernen"
!define MUI_PAGE_HEADER_SUBTEXT "Die Kadenzwacht wird von Ihrem Computer entfernt."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Die Kadenzwacht wird aus dem unten angegebenen Ordner entfernt. Klicken Sie auf „Deinstallieren“, um zu beginnen."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Ordner"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_TEXT "Wird entfernt …"
!define MUI_PAGE_HEADER_SUBTEXT "Bitte warten Sie, während die Kadenzwacht entfernt wird."
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

LangString KW_RUNNING ${LANG_GERMAN} "Die Kadenzwacht läuft gerade.$\r$\n$\r$\nBitte beenden Sie sie (Rechtsklick ins Fenster, „Beenden“, oder das Fenster schließen) und klicken Sie dann auf „Wiederholen“."
LangString KW_NEED_ADMIN ${LANG_GERMAN} "Für die Installation für alle Benutzer sind Administratorrechte nötig. Windows hat sie nicht erteilt.$\r$\n$\r$\nSie können die Kadenzwacht stattdessen nur für sich installieren."
LangString KW_UN_NEED_ADMIN ${LANG_GERMAN} "Die Kadenzwacht ist für alle Benutzer installiert. Zum Entfernen sind Administratorrechte nötig, und Windows hat sie nicht erteilt."
LangString KW_FOLDER_IN_USE ${LANG_GERMAN} "Der Ordner „$INSTDIR“ enthält schon andere Dateien.$\r$\n$\r$\nDie Kadenzwacht wird nur in einen leeren Ordner installiert oder in den Ordner einer früheren Kadenzwacht: So überschreibt sie keine Ihrer Dateien, und die Deinstallation löscht keine. Bitte wählen Sie einen anderen Ordner, zum Beispiel „$INSTDIR\${PRODUCT}“."
LangString KW_FOLDER_NOT_PROGRAMS ${LANG_GERMAN} "Für alle Benutzer wird die Kadenzwacht nur in den Ordner „Programme“ ($PROGRAMFILES64) installiert: Nur dort können andere Benutzer das Programm nicht verändern oder ersetzen.$\r$\n$\r$\nBitte wählen Sie einen Ordner darin, zum Beispiel „$PROGRAMFILES64\${PRODUCT}“."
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
  ; One for all users outside the program files folder (which earlier versions
  ; allowed) is not carried on.
  ${If} $0 != ""
  ${AndIf} $AllUsers == 1
    Push $0
    Call BelowProgramFiles
    Pop $1
    ${If} $1 == 0
      StrCpy $0 ""
    ${EndIf}
  ${EndIf}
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

; FullPath PATH: pushes PATH made absolute, with "." and ".." parts resolved
; and no trailing backslash but that of a drive's root, whether it exists or
; not (NSIS's own GetFullPathName gives nothing for a folder not yet made).
Function FullPath
  Exch $0
  Push $1
  System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r0'
  ${If} $0 == 0
    StrCpy $1 ""
  ${EndIf}
  StrCpy $0 $1 "" -1
  ${If} $0 == "\"
    StrLen $0 $1
    ${If} $0 > 3
      StrCpy $1 $1 -1
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $1
  Exch $0
FunctionEnd

; SameFolder A B: pushes 1 when the paths A and B name the same folder
; (letter case, a trailing backslash and "." or ".." parts aside), else 0.
Function SameFolder
  Exch $1  ; B
  Exch
  Exch $0  ; A
  ${If} $0 == ""
  ${OrIf} $1 == ""
    StrCpy $0 0
  ${Else}
    Push $0
    Call FullPath
    Pop $0
    Push $1
    Call FullPath
    Pop $1
    ${If} $0 == $1  ; compares without regard to letter case
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; BelowProgramFiles PATH: pushes 1 when PATH lies strictly below the 64-bit
; program files folder ("..", "." and the letter case taken care of), else 0.
Function BelowProgramFiles
  Exch $0
  Push $1
  Push $2
  Push $0
  Call FullPath
  Pop $0
  StrLen $1 "$PROGRAMFILES64\"
  StrCpy $2 $0 $1
  StrLen $0 $0
  ${If} $2 == "$PROGRAMFILES64\"
  ${AndIf} $0 > $1
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; EarlierInstallation: pushes 1 when the uninstall entry of this user or of
; all users names $INSTDIR as its folder, else 0.
Function EarlierInstallation
  Push $0
  ReadRegStr $0 HKCU "${UNINST_KEY}" "InstallLocation"
  Push $0
  Push $INSTDIR
  Call SameFolder
  Pop $0
  ${If} $0 == 0
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    Push $0
    Push $INSTDIR
    Call SameFolder
    Pop $0
  ${EndIf}
  Exch $0
FunctionEnd

; CheckFolder: whether $INSTDIR may take the files. Pushes "" when it may,
; else the text that says why not.
Function CheckFolder
  Push $0
  Push $1
  Push $2
  Push $3
  Push $INSTDIR
  Call FullPath
  Pop $0
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${EndIf}
  ${If} $AllUsers == 1
    Push $0
    Call BelowProgramFiles
    Pop $1
    ${If} $1 == 0
      StrCpy $0 "$(KW_FOLDER_NOT_PROGRAMS)"
      Goto done
    ${EndIf}
  ${EndIf}
  ; A file of that name, or a folder that holds anything, is somebody else's
  ; unless an earlier Kadenzwacht lives there.
  StrCpy $3 0
  ${If} ${FileExists} "$0"
  ${AndIfNot} ${FileExists} "$0\*.*"
    StrCpy $3 1
  ${EndIf}
  ClearErrors
  FindFirst $1 $2 "$0\*.*"
  ${DoUntil} ${Errors}
    ${If} $2 != "."
    ${AndIf} $2 != ".."
    ${AndIf} $2 != ""
      StrCpy $3 1
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
  ${If} $3 == 1
    Call EarlierInstallation
    Pop $3
    ${If} $3 == 0
      StrCpy $0 "$(KW_FOLDER_IN_USE)"
      Goto done
    ${EndIf}
  ${EndIf}
  StrCpy $0 ""
  done:
  Pop $3
  Pop $2
  Pop $1
  Exch $0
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

  ; The wizard checks the folder when its page is left.
  ${If} ${Silent}
    Call CheckFolder
    Pop $0
    ${If} $0 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryPageLeave
  Call CheckFolder
  Pop $0
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
    Abort  ; stay on the page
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
  File "${FILES}\kadenzwacht-analyse.exe"
  File "${FILES}\Lizenzen-Analyse.txt"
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
  ; The project has no web address; an older version's entry named one.
  DeleteRegValue SHCTX "${UNINST_KEY}" "URLInfoAbout"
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
  Delete "$INSTDIR\kadenzwacht-analyse.exe"
  Delete "$INSTDIR\Lizenzen-Analyse.txt"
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

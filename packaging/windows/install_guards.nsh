; What keeps the installer and the uninstaller from leaving anything less than a whole
; install: they never run beside each other, never touch a program folder whose
; orvane.exe is running, and copy every file before they register anything; an
; upgrade replaces the files in place and removes the ones the new version no longer
; carries. Included by orvane.nsi, which calls these functions.
;
; The installed files are listed in the Apps entry (value InstalledFiles, names
; separated by "|"), so that any later version knows what an earlier one left.

!include "LogicLib.nsh"

!define SETUP_MUTEX "Local\Orvane-Setup"
!define ERROR_ALREADY_EXISTS 183
!define SYNCHRONIZE 0x00100000
!define INSTALLED_FILES "${STAGED_FILES}|uninstall.exe"

; The exit code of a run that could not go on (NSIS's own for an aborted install).
!define EXIT_REFUSED 2

; The functions both the installer and the uninstaller need, made once for each
; (an uninstaller's functions are those whose names begin with "un.").
!macro InstallGuardFunctions un

; Takes the mutex every installer and uninstaller holds for its run; when another
; run holds it, tells the user (interactive) and ends with EXIT_REFUSED.
Function ${un}RefuseToRunBesideAnotherSetup
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p .r0 ?e'
  Pop $1
  ; The handle stays open for the run: the system closes it at the end.
  ${If} $0 == 0
  ${OrIf} $1 == ${ERROR_ALREADY_EXISTS}
    MessageBox MB_OK|MB_ICONEXCLAMATION "${TITLE} のセットアップまたはアンインストールが既に動いています。$\r$\nそちらが終わってから、もう一度実行してください。" /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
FunctionEnd

; $R0 <- the name of the mutex orvane.exe holds while it runs from $INSTDIR:
; "Local\Orvane-" and the folder's long path, without a trailing "\", lowered with
; CharLowerW, every "\" made "/" (src/platform/win32/win32_running_mark.h).
Function ${un}RunningMarkName
  Push $0
  Push $1
  Push $2
  StrCpy $R0 $INSTDIR
  System::Call 'kernel32::GetLongPathNameW(w R0, w .r1, i ${NSIS_MAX_STRLEN}) i .r0'
  ${If} $0 > 0
  ${AndIf} $0 < ${NSIS_MAX_STRLEN}
    StrCpy $R0 $1
  ${EndIf}
  ${Do}
    StrCpy $0 $R0 1 -1
    ${IfThen} $0 != "\" ${|} ${ExitDo} ${|}
    StrCpy $R0 $R0 -1
  ${Loop}
  System::Call 'user32::CharLowerW(w R0 R0)'
  StrCpy $1 ""
  StrCpy $2 0
  ${Do}
    StrCpy $0 $R0 1 $2
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${IfThen} $0 == "\" ${|} StrCpy $0 "/" ${|}
    StrCpy $1 "$1$0"
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $R0 "Local\Orvane-$1"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Waits, while orvane.exe runs from $INSTDIR, for the user to close it (再試行) or
; give up (キャンセル); a silent run gives up at once. Pushes "ok" or "refused".
Function ${un}ProgramNotRunning
  Push $R0
  Push $0
  Call ${un}RunningMarkName
  ${Do}
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w R0) p .r0'
    ${If} $0 == 0
      StrCpy $0 "ok"
      ${ExitDo}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${TITLE} が動いています。$\r$\n${TITLE} の画面をすべて閉じてから「再試行」を押してください。$\r$\n「キャンセル」を押すと、何も変更せずに終わります。" /SD IDCANCEL IDRETRY +3
    StrCpy $0 "refused"
    ${ExitDo}
  ${Loop}
  Exch $0
  Exch
  Pop $R0
FunctionEnd

; $R1 <- the first name of the "|"-separated list in $R0; $R0 <- the rest.
Function ${un}TakeListItem
  Push $0
  Push $1
  StrCpy $1 0
  ${Do}
    StrCpy $0 $R0 1 $1
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${IfThen} $0 == "|" ${|} ${ExitDo} ${|}
    IntOp $1 $1 + 1
  ${Loop}
  StrCpy $R1 $R0 $1
  IntOp $1 $1 + 1
  StrCpy $R0 $R0 "" $1
  Pop $1
  Pop $0
FunctionEnd

!macroend

!insertmacro InstallGuardFunctions ""
!insertmacro InstallGuardFunctions "un."

; --- the installer

; Before any page: no other setup beside this one, and the program in the folder an
; upgrade goes to not running.
Function CheckBeforeInstalling
  Call RefuseToRunBesideAnotherSetup
  Call ProgramNotRunning
  Pop $0
  ${If} $0 != "ok"
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
FunctionEnd

; In the first section, before anything is written: the folder chosen on the page may
; be another one, so the program is looked for again, and the folder must take a file.
Function CheckTheChosenFolder
  Call ProgramNotRunning
  Pop $0
  ${If} $0 != "ok"
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}
  ClearErrors
  CreateDirectory "$INSTDIR"
  FileOpen $0 "$INSTDIR\orvane-setup.tmp" w
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "フォルダー「$INSTDIR」に書き込めないため、インストールできません。$\r$\n書き込めるフォルダーを選んで、もう一度実行してください。何も変更していません。" /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\orvane-setup.tmp"
FunctionEnd

; After a failed step of the copy: ends the install before anything is registered.
!macro AbortOnErrors
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "「$INSTDIR」にファイルを書き込めなかったため、インストールを中止しました。$\r$\nショートカットとレジストリには何も登録していません。" /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Abort
  ${EndIf}
!macroend

; Removes the files the install in $INSTDIR had, as its Apps entry lists them, that
; this version does not carry. Only plain names count: never a path.
Function RemoveFilesNoLongerCarried
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${IfThen} $0 != $INSTDIR ${|} Return ${|}
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstalledFiles"
  ${DoWhile} $R0 != ""
    Call TakeListItem
    StrCpy $R2 $R1
    Push $R0
    StrCpy $R0 "${INSTALLED_FILES}"
    StrCpy $R3 "gone"
    ${DoWhile} $R0 != ""
      Call TakeListItem
      ${IfThen} $R1 == $R2 ${|} StrCpy $R3 "carried" ${|}
    ${Loop}
    Pop $R0
    ; The user's settings are never an installed file, whatever a list says.
    ${If} $R3 == "gone"
    ${AndIf} $R2 != ""
    ${AndIf} $R2 != "Setting.ini"
      Push $R2
      Call IsPlainName
      Pop $0
      ${IfThen} $0 == "yes" ${|} Delete "$INSTDIR\$R2" ${|}
    ${EndIf}
  ${Loop}
FunctionEnd

; Pops a name, pushes "yes" when it holds no "\", "/" or ":" and is not "." or "..".
Function IsPlainName
  Exch $R0
  Push $0
  Push $1
  StrCpy $1 0
  ${Do}
    StrCpy $0 $R0 1 $1
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${If} $0 == "\"
    ${OrIf} $0 == "/"
    ${OrIf} $0 == ":"
      StrCpy $R0 "."
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  ${If} $R0 == "."
  ${OrIf} $R0 == ".."
    StrCpy $R0 "no"
  ${Else}
    StrCpy $R0 "yes"
  ${EndIf}
  Pop $1
  Pop $0
  Exch $R0
FunctionEnd

; --- the uninstaller

Function un.CheckBeforeUninstalling
  Call un.RefuseToRunBesideAnotherSetup
  Call un.ProgramNotRunning
  Pop $0
  ${If} $0 != "ok"
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
FunctionEnd

; Deletes the files this version installed. The uninstaller runs in place (started
; with _?=<folder>, so that whoever started it waits for the whole uninstall), and a
; running program cannot be deleted but may be renamed: it moves into the temporary
; folder, and the install folder can go.
Function un.RemoveInstalledFiles
  StrCpy $R0 "${STAGED_FILES}"
  ${DoWhile} $R0 != ""
    Call un.TakeListItem
    ${IfThen} $R1 != "" ${|} Delete "$INSTDIR\$R1" ${|}
  ${Loop}
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    Call un.ReleaseOwnFile
    GetTempFileName $0
    Delete $0
    Rename "$INSTDIR\uninstall.exe" "$0"
  ${EndIf}
FunctionEnd

; NSIS keeps its own file open for reading (sharing reading only) for the whole run,
; to extract what it carries; that handle, not the running image, forbids renaming
; the file. The uninstaller carries nothing to extract, so once its work is done the
; handle is closed: found among the process's handles as the disk file whose final
; path is the uninstaller's own. (Pipes and other handles are never asked their path,
; which can block.)
!define FILE_TYPE_DISK 1
Function un.ReleaseOwnFile
  System::Call 'kernel32::GetLongPathNameW(w "$EXEPATH", w .r1, i ${NSIS_MAX_STRLEN}) i .r0'
  ${IfThen} $0 == 0 ${|} StrCpy $1 $EXEPATH ${|}
  StrCpy $1 "\\?\$1"
  StrCpy $2 4
  ${Do}
    System::Call 'kernel32::GetFileType(p r2) i .r0'
    ${If} $0 == ${FILE_TYPE_DISK}
      System::Call 'kernel32::GetFinalPathNameByHandleW(p r2, w .r3, i ${NSIS_MAX_STRLEN}, i 0) i .r0'
      ${If} $0 > 0
      ${AndIf} $3 == $1
        System::Call 'kernel32::CloseHandle(p r2)'
        ${ExitDo}
      ${EndIf}
    ${EndIf}
    IntOp $2 $2 + 4
  ${LoopUntil} $2 > 16384
FunctionEnd

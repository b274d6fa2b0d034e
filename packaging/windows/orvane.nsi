; The per-user installer of the Windows program, built on Linux by
; scripts/make-installer.sh with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.5.6 -DSTAGE=<folder> -DOUTFILE=<setup.exe> orvane.nsi
; STAGE holds orvane.exe and README.txt as the zip carries them; STAGED_FILES names
; every file in it, separated by "|" (make-installer.sh lists them).
;
; No administrator: everything goes into the user's own places (the program under
; %LOCALAPPDATA%\Programs\Orvane, the shortcuts in the user's Start menu, "Send to"
; and desktop folders, the registry entries under HKCU). The program folder is the
; user's own, so Setting.ini lives beside orvane.exe there; no installer step ever
; writes over or deletes it: the installer only copies the zip's settings there when
; there is none yet, and the uninstaller deletes it when the user asks it to.

Target amd64-unicode
Unicode true
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE | STAGED_FILES
  !error "define VERSION, STAGE, STAGED_FILES and OUTFILE"
!endif
!ifndef ICON
  !define ICON "${__FILEDIR__}\..\..\assets\orvane.ico"
!endif

!define TITLE "PDF作成Orvane"
!define PUBLISHER "Orvane 開発チーム"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane"
!define PROGID "Orvane.PostScript"
!define LINK "${TITLE}.lnk"
; The second "Send to" entry: all the files sent, joined into one PDF (orvane.exe /merge).
!define MERGE_LINK "${TITLE}（1つのPDFにまとめる）.lnk"
; The links of the version window: its web address, and its mail address for help.
!define WEB_ADDRESS "https://example.org/orvane/"
!define HELP_ADDRESS "mailto:orvane@example.org"

Name "${TITLE}"
Caption "${TITLE} ${VERSION} セットアップ"
UninstallCaption "${TITLE} ${VERSION} のアンインストール"
BrandingText "${TITLE} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvane"
; An upgrade goes where the earlier version went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!include "MUI2.nsh"
!include "Sections.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "LogicLib.nsh"
!include "${__FILEDIR__}\install_guards.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The description under the component list instead of beside it: the list gets the
; page's whole width, and the components' names fit in it. The box below holds two
; lines, which the descriptions keep to.
!define MUI_COMPONENTSPAGE_SMALLDESC

Var SettingsNote  ; what the finish page adds when the zip's settings were brought along

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Both offers unticked: started without a file, orvane.exe opens its settings window,
; which a user who only installed may not expect. The installer runs as the user, so
; the program started here is not elevated either.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "$(MUI_TEXT_FINISH_INFO_TEXT)$SettingsNote"
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvane.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "説明書 (README.txt) を表示(&S)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.HideSpaceRequired
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${TITLE}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${TITLE} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${PUBLISHER}"

; --- before anything is written

Function .onInit
  Call CheckBeforeInstalling
  Call RefuseDowngrade
FunctionEnd

; An older version over a newer one only when asked for: the user answers a question,
; a silent install needs /DOWNGRADE and otherwise ends with exit code 2, changing
; nothing. The same version again is a repair and goes on. Versions compare part by
; part as numbers (1.10.0 is newer than 1.9.0).
Function RefuseDowngrade
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DOWNGRADE" $R1
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ReadRegStr $R2 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R2 == ""
    Return
  ${EndIf}
  ${VersionCompare} "${VERSION}" "$R2" $R3
  ${If} $R3 != 2
    Return
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
    "新しいバージョン $R2 の ${TITLE} がインストールされています。$\r$\n古いバージョン ${VERSION} に置き換えますか?" \
    /SD IDNO IDYES downgrade
  SetErrorLevel ${EXIT_REFUSED}
  Quit
downgrade:
FunctionEnd

; --- installing

; A file that cannot be written ends the install (retry or cancel, never skipped):
; the files come first, and nothing is registered for an install that is not whole.
AllowSkipFiles off

Section "${TITLE} (必須)" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call CheckTheChosenFolder
  SetOutPath "$INSTDIR"
  ClearErrors
  File "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro AbortOnErrors
  Call RemoveFilesNoLongerCarried

  CreateShortcut "$SMPROGRAMS\${LINK}" "$INSTDIR\orvane.exe" "" "$INSTDIR\orvane.exe" 0
  CreateShortcut "$SENDTO\${LINK}" "$INSTDIR\orvane.exe" "" "$INSTDIR\orvane.exe" 0
  CreateShortcut "$SENDTO\${MERGE_LINK}" "$INSTDIR\orvane.exe" "/merge" "$INSTDIR\orvane.exe" 0

  ; "Open with" for PostScript and EPS files, without taking the default program.
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "PostScript ファイル"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\orvane.exe" "%1"'
  WriteRegNone HKCU "Software\Classes\.ps\OpenWithProgids" "${PROGID}"
  WriteRegNone HKCU "Software\Classes\.eps\OpenWithProgids" "${PROGID}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; Run in place (_?=), the uninstaller is waited for by whoever starts it.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstalledFiles" "${INSTALLED_FILES}"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  Call WriteEntryDetails
SectionEnd

; The date of this install and the version window's links, for the Apps entry.
Function WriteEntryDetails
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_ADDRESS}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${HELP_ADDRESS}"
FunctionEnd

Section "-settings of the zip"
  Call CopyPortableSettings
SectionEnd

; The zip's orvane.exe, placed where the user cannot write beside it, keeps its
; settings in %APPDATA%\Orvane\Setting.ini; the installed one reads Setting.ini beside
; itself. So those settings come along when there is none beside orvane.exe yet: copied
; (never over an existing file), never moved, for the zip may still be used. When the
; copy fails the folder cannot be written, and then the installed program reads the
; %APPDATA% file itself.
Function CopyPortableSettings
  SetShellVarContext current
  IfFileExists "$APPDATA\Orvane\Setting.ini" 0 done
  IfFileExists "$INSTDIR\Setting.ini" done
  System::Call 'kernel32::CopyFileW(w "$APPDATA\Orvane\Setting.ini", w "$INSTDIR\Setting.ini", i 1) i .r0'
  ${If} $0 == 0
    DetailPrint "$APPDATA\Orvane\Setting.ini を $INSTDIR にコピーできませんでした。"
    Goto done
  ${EndIf}
  StrCpy $SettingsNote "$\r$\n$\r$\nzip 版の設定 (Setting.ini) を orvane.exe の隣にコピーしました。"
  DetailPrint "$APPDATA\Orvane\Setting.ini の設定を $INSTDIR\Setting.ini にコピーしました。"
done:
FunctionEnd

Section "デスクトップのアイコン" SecDesktop
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${LINK}" "$INSTDIR\orvane.exe" "" "$INSTDIR\orvane.exe" 0
SectionEnd

Section "-finish"
  SetShellVarContext current
  ; Upgrading without the desktop shortcut takes away the one an earlier install made.
  ${IfNot} ${SectionIsSelected} ${SecDesktop}
    Delete "$DESKTOP\${LINK}"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "本体と説明書、スタートメニューと「送る」のショートカット、「プログラムから開く」。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "PS ファイルをドロップして PDF にするショートカットをデスクトップに置きます。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; --- uninstalling: everything the installer made; Setting.ini only when asked

Function un.onInit
  Call un.CheckBeforeUninstalling
FunctionEnd

Section "un.${TITLE}" SecUnProgram
  SectionIn RO
  SetShellVarContext current
  Delete "$SMPROGRAMS\${LINK}"
  Delete "$SENDTO\${LINK}"
  Delete "$SENDTO\${MERGE_LINK}"
  Delete "$DESKTOP\${LINK}"

  DeleteRegValue HKCU "Software\Classes\.ps\OpenWithProgids" "${PROGID}"
  DeleteRegValue HKCU "Software\Classes\.eps\OpenWithProgids" "${PROGID}"
  ; The extension keys go only when nothing else is left in them.
  DeleteRegKey /ifnosubkeys /ifnovalues HKCU "Software\Classes\.ps\OpenWithProgids"
  DeleteRegKey /ifnosubkeys /ifnovalues HKCU "Software\Classes\.ps"
  DeleteRegKey /ifnosubkeys /ifnovalues HKCU "Software\Classes\.eps\OpenWithProgids"
  DeleteRegKey /ifnosubkeys /ifnovalues HKCU "Software\Classes\.eps"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifnosubkeys /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"

  Call un.RemoveInstalledFiles
SectionEnd

Section /o "un.設定も削除する" SecUnSettings
  Delete "$INSTDIR\Setting.ini"
SectionEnd

Section "-un.finish"
  ; Only empty folders go: a kept Setting.ini keeps its folder.
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Nothing is written when uninstalling: the space the page would report is no news.
Function un.HideSpaceRequired
  ShowWindow $mui.ComponentsPage.SpaceRequired ${SW_HIDE}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "プログラム、ショートカット、レジストリの登録を削除します。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnSettings} "保存した設定 (orvane.exe の隣の Setting.ini) も削除します。"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

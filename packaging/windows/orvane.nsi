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
; writes or deletes it, except the uninstaller when the user asks it to.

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
!include "${__FILEDIR__}\install_guards.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${TITLE}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${TITLE} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${PUBLISHER}"

; --- installing

Function .onInit
  Call CheckBeforeInstalling
FunctionEnd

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
SectionEnd

Section "デスクトップにショートカットを作る" SecDesktop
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
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "orvane.exe と説明書、スタートメニューと「送る」のショートカット、.ps と .eps の「プログラムから開く」。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "PostScript ファイルをドロップして変換するアイコンをデスクトップに置きます。"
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

Section /o "un.設定 (Setting.ini) も削除する" SecUnSettings
  Delete "$INSTDIR\Setting.ini"
SectionEnd

Section "-un.finish"
  ; Only empty folders go: a kept Setting.ini keeps its folder.
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "プログラム、ショートカット、レジストリの登録を削除します。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnSettings} "orvane.exe の隣の Setting.ini (保存した設定) も削除します。"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

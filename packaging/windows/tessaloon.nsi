; The per-user installer of the Windows program: no administrator rights, into
; %LOCALAPPDATA%\Programs\Tessaloon, with a Start-menu shortcut that carries the toast identity.
; tools/package-windows.sh passes VERSION, STAGE (the folder to install), FILES and REMOVALS
; (the install and uninstall lists made from it), OUTFILE, TRAY_WINDOW_CLASS (the class of the
; running program's tray window) and TOAST_ACTIVATOR_CLSID (the class Windows hands the toasts'
; answers to), both from src/identity.h, and WIZARD_BITMAP (the 164x314 picture of the welcome
; and finish pages, drawn from the icon).
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include MUI2.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh
!include WinMessages.nsh

!define APP_NAME "Tessaloon"
; The toast's application identity: the program registers it and shows toasts under it.
!define AUMID "Tessaloon"
!define EXE "tessaloon.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define AUMID_KEY "Software\Classes\AppUserModelId\${AUMID}"
; The program writes it at every start too, naming the executable it runs from.
!define ACTIVATOR_KEY "Software\Classes\CLSID\${TOAST_ACTIVATOR_CLSID}"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "${APP_NAME} — установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "${APP_NAME}"

!define MUI_ICON "${STAGE}\assets\icon.ico"
!define MUI_UNICON "${STAGE}\assets\icon.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; 1 once the installer has closed a running copy, which it then starts again.
Var ClosedRunningCopy

; Asks a running copy to end through its tray window, as its "Выход" would, and waits for the
; process, so its files can be replaced or removed.
!macro CLOSE_RUNNING_COPY
  FindWindow $0 "${TRAY_WINDOW_CLASS}"
  ${If} $0 P<> 0
    StrCpy $ClosedRunningCopy 1
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
    ; SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    ${If} $2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000)'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
  ${EndIf}
!macroend

; Sets the property KEY of the property store in $1 to a PROPVARIANT of type VT whose data is the
; CoTaskMem block in $4, which the PROPVARIANT then owns and frees.
!macro SET_LINK_PROPERTY KEY VT
  System::Call '*${SYSSTRUCT_PROPERTYKEY}(${KEY})p.r2'
  System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT},,&i8 r4)p.r3'
  ${IPropertyStore::SetValue} $1 '($2,$3)'
  System::Call 'ole32::PropVariantClear(p r3)'
  System::Free $2
  System::Free $3
!macroend

; The shortcut with System.AppUserModel.ID, which Windows needs to show an unpackaged
; program's toasts, and System.AppUserModel.ToastActivatorCLSID, the class it hands their
; answers to.
Function CreateShortcutWithToastIdentity
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IShellLink::SetPath} $0 '("$INSTDIR\${EXE}").r1'
    ${IShellLink::SetWorkingDirectory} $0 '("$INSTDIR")'
    ${IShellLink::SetIconLocation} $0 '("$INSTDIR\${EXE}",0)'
    ${If} $1 = 0
      ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r1)'
      ${If} $1 P<> 0
        System::Call 'shlwapi::SHStrDupW(w "${AUMID}", *p .r4)'
        !insertmacro SET_LINK_PROPERTY '${PKEY_AppUserModel_ID}' ${VT_LPWSTR}
        System::Call 'ole32::CoTaskMemAlloc(p 16) p .r4'
        System::Call 'ole32::CLSIDFromString(w "${TOAST_ACTIVATOR_CLSID}", p r4)'
        !insertmacro SET_LINK_PROPERTY '${PKEY_AppUserModel_ToastActivatorCLSID}' ${VT_CLSID}
        ${IPropertyStore::Commit} $1 ""
        ${IUnknown::Release} $1 ""
      ${EndIf}
      ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
      ${If} $1 P<> 0
        ${IPersistFile::Save} $1 '("${SHORTCUT}",1)'
        ${IUnknown::Release} $1 ""
      ${EndIf}
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
FunctionEnd

Section "Install"
  !insertmacro CLOSE_RUNNING_COPY
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  Call CreateShortcutWithToastIdentity
  WriteRegStr HKCU "${ACTIVATOR_KEY}\LocalServer32" "" '"$INSTDIR\${EXE}" -ToastActivated'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  ; An update brings back the reminders it stopped, also when silent. The installer runs as the
  ; user, so the program does too.
  ${If} $ClosedRunningCopy = 1
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
SectionEnd

; With the program already started again, the page's "Запустить" would start a second copy,
; which only asks the first to open its settings.
Function ShowFinishPage
  ${If} $ClosedRunningCopy = 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ${EndIf}
FunctionEnd

; The user's settings in %APPDATA%\Tessaloon stay.
Section "Uninstall"
  !insertmacro CLOSE_RUNNING_COPY
  !include "${REMOVALS}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "${RUN_KEY}" "${APP_NAME}"
  DeleteRegKey HKCU "${AUMID_KEY}"
  DeleteRegKey HKCU "${ACTIVATOR_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; The per-user installer of the Windows program: no administrator rights, into
; %LOCALAPPDATA%\Programs\Tessaloon, with a Start-menu shortcut that carries the toast identity and
; the program's folder on the user's Path, so that "tessaloon" works in a console; and its
; uninstaller. tools/package-windows.sh passes VERSION, COPYRIGHT (as the executables' version
; information gives it), STAGE (the folder to install), FILES and REMOVALS (the install and
; uninstall lists made from it), UNINSTALLER (uninstall.exe, the program that runs this script's
; uninstaller and waits for it), SIZE_KB, OUTFILE, TRAY_WINDOW_CLASS (the class of the running
; program's tray window) and TOAST_ACTIVATOR_CLSID (the class Windows hands the toasts' answers
; to), both from src/identity.h, and WIZARD_BITMAP (the 164x314 picture of the welcome and finish
; pages, drawn from the icon).
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include MUI2.nsh
!include WinMessages.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define APP_NAME "Tessaloon"
; The toast's application identity: the program registers it and shows toasts under it.
!define AUMID "Tessaloon"
!define EXE "tessaloon.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; Where Task Manager's "Startup" tab keeps the Run value switched off.
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define AUMID_KEY "Software\Classes\AppUserModelId\${AUMID}"
; The program writes it at every start too, naming the executable it runs from.
!define ACTIVATOR_KEY "Software\Classes\CLSID\${TOAST_ACTIVATOR_CLSID}"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"
; The program's settings and history (the program's own settings folder).
!define SETTINGS_DIR "$APPDATA\${APP_NAME}"
; The NSIS uninstaller, which uninstall.exe copies to the temporary folder and runs.
!define UNINSTALL_STEPS "$INSTDIR\uninstall.dat"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"

!define MUI_ICON "${STAGE}\assets\icon.ico"
!define MUI_UNICON "${STAGE}\assets\icon.ico"

InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "CompanyName" "${APP_NAME}"
VIAddVersionKey /LANG=1049 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${APP_NAME}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "${COPYRIGHT}"

!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_WELCOMEPAGE_TITLE "Установка ${APP_NAME} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${APP_NAME} живёт в области уведомлений и напоминает, сидя за компьютером, размяться, дать отдых глазам, сесть ровно и выпить воды. Напоминания ждут, пока вы на звонке или в полноэкранной программе.$\r$\n$\r$\nПрограмма ставится только для вас, без прав администратора. Если она уже стоит, установка обновит её, а настройки и история останутся.$\r$\n$\r$\nНажмите «Далее», чтобы продолжить."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${APP_NAME} установлен"
; Room for both paragraphs above "Запустить".
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "Значок ${APP_NAME} — в области уведомлений справа на панели задач (в Windows 11 он может прятаться под стрелкой «^»); меню открывается правой кнопкой.$\r$\n$\r$\nВ новом окне командной строки работает команда tessaloon: «tessaloon --help» перечислит её параметры."
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Запустить ${APP_NAME}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
!insertmacro MUI_PAGE_FINISH
UninstPage custom un.ShowConfirmation un.LeaveConfirmation
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; Asks a running copy to end through its tray window, as its "Выход" would, and waits for the
; process, so its files can be replaced or removed. Sets $ClosedRunningCopy to 1 when there was one.
Var ClosedRunningCopy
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

; Apps & Features: the name, version, publisher, size and day of installation. The project has no
; web address yet, so no URLInfoAbout.
Function WriteUninstallEntry
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
FunctionEnd

Section "Install"
  !insertmacro CLOSE_RUNNING_COPY
  !include "${FILES}"
  WriteUninstaller "${UNINSTALL_STEPS}"
  File "/oname=$INSTDIR\uninstall.exe" "${UNINSTALLER}"
  Call CreateShortcutWithToastIdentity
  WriteRegStr HKCU "${ACTIVATOR_KEY}\LocalServer32" "" '"$INSTDIR\${EXE}" -ToastActivated'
  Call WriteUninstallEntry
  ; The program edits the Path itself: NSIS's strings stop at 1,024 characters.
  ExecWait '"$INSTDIR\${EXE}" --add-to-path' $0
  ${If} $0 <> 0
    DetailPrint "Папку $INSTDIR не удалось добавить в Path пользователя."
  ${EndIf}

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

; 1 when the user ticked the removal of the settings; /S never shows the question, so keeps them.
Var RemoveSettings
Var RemoveSettingsBox

!define UNINSTALL_SUBTITLE "Программа и её команда tessaloon будут удалены с компьютера."
!define SETTINGS_NOTE "Настройки и история напоминаний лежат в папке ${SETTINGS_DIR}. Без этой отметки они остаются, и новая установка продолжит с ними."
Function un.ShowConfirmation
  !insertmacro MUI_HEADER_TEXT "Удаление ${APP_NAME}" "${UNINSTALL_SUBTITLE}"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "${APP_NAME} будет удалён из папки:"
  Pop $0
  ${NSD_CreateText} 0 13u 100% 12u "$INSTDIR"
  Pop $0
  SendMessage $0 ${EM_SETREADONLY} 1 0
  ${NSD_CreateCheckbox} 0 40u 100% 12u "Удалить также настройки и историю"
  Pop $RemoveSettingsBox
  ${NSD_CreateLabel} 12u 54u -12u 36u "${SETTINGS_NOTE}"
  Pop $0
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
  nsDialogs::Show
FunctionEnd

Function un.LeaveConfirmation
  ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
FunctionEnd

; Run by uninstall.exe from a copy in the temporary folder, with $INSTDIR the program's folder:
; every file there goes except uninstall.exe, which waits for it and then removes itself and the
; folder. The status is 0 when all went, 2 when something could not be removed.
Section "Uninstall"
  !insertmacro CLOSE_RUNNING_COPY
  ; The program edits the Path itself: NSIS's strings stop at 1,024 characters.
  ExecWait '"$INSTDIR\${EXE}" --remove-from-path' $0
  ${If} $0 <> 0
    DetailPrint "Папку $INSTDIR не удалось убрать из Path пользователя."
    SetErrorLevel 2
  ${EndIf}
  ClearErrors
  !include "${REMOVALS}"
  Delete "${UNINSTALL_STEPS}"
  Delete "${SHORTCUT}"
  ${If} $RemoveSettings = ${BST_CHECKED}
    RMDir /r "${SETTINGS_DIR}"
  ${EndIf}
  ${If} ${Errors}
    SetErrorLevel 2
  ${EndIf}
  DeleteRegValue HKCU "${RUN_KEY}" "${APP_NAME}"
  DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${APP_NAME}"
  DeleteRegKey HKCU "${AUMID_KEY}"
  DeleteRegKey HKCU "${ACTIVATOR_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

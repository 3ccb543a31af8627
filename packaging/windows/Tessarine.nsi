; Tessarine's Windows installer: the VST3 where every host looks for it, the command line in Program Files,
; and an entry with an uninstaller in the system's list of installed programs. Silent with /S, both ways.
; makensis -DVERSION=x.y.z -DSTAGING=<folder with the files> -DOUTFILE=<setup.exe> Tessarine.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh

!define PRODUCT "Tessarine"
!define PUBLISHER "Brondale Studios"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The folder every VST3 host scans, the same on every system, so not a choice on the pages.
!define VST3_BUNDLE "$COMMONFILES64\VST3\${PRODUCT}.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3"

!define MUI_ABORTWARNING
!define MUI_LICENSEPAGE_TEXT_TOP "Tessarine is free software under the GNU General Public License, version 3."
!insertmacro MUI_PAGE_LICENSE "${STAGING}/LICENSE.txt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST3 plug-in goes to $COMMONFILES64\VST3, where every host looks for it. \
The command-line renderer tessarine.exe and its README go to the folder below."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext all
    SetOutPath "${VST3_BUNDLE}"
    File /r "${STAGING}/Tessarine.vst3/*"
    SetOutPath "$INSTDIR"
    File "${STAGING}/tessarine.exe" "${STAGING}/README.txt" "${STAGING}/LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Names each file rather than removing folders whole: the install folder may have been one the user shares.
Section "Uninstall"
    SetShellVarContext all
    RMDir /r "${VST3_BUNDLE}"
    Delete "$INSTDIR\tessarine.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

#!/usr/bin/env bash
# A binary that loads on a Windows with nothing installed imports only Windows' own libraries: the kernel,
# user interface, COM, shell, networking and multimedia ones and the C runtime every Windows has.
# usage: system_imports.sh OBJDUMP BINARY...
set -euo pipefail
objdump=$1
shift
for binary in "$@"; do
    dlls=$("$objdump" -p "$binary" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
    [ -n "$dlls" ] || { echo "FAIL: no imports found in $binary" >&2; exit 1; }
    echo "$(basename "$binary") imports:" $dlls
    for dll in $dlls; do
        case "$dll" in
            kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
                comdlg32.dll | shlwapi.dll | imm32.dll | rpcrt4.dll | version.dll | winmm.dll | ws2_32.dll | \
                wsock32.dll | wininet.dll | dxgi.dll | d2d1.dll | dwrite.dll | msvcrt.dll | comctl32.dll | \
                uxtheme.dll | dwmapi.dll | opengl32.dll | crypt32.dll | bcrypt.dll | setupapi.dll) ;;
            *) echo "FAIL: $binary needs $dll, which a clean Windows does not have" >&2; exit 1 ;;
        esac
    done
done

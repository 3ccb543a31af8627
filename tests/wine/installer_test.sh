#!/usr/bin/env bash
# The Windows installer as a user's system sees it: a silent install puts the VST3 in the folder hosts scan
# and the command line in Program Files, with an entry among the installed programs; the host test loads the
# installed plug-in (and reads its parameters from the installed command line); a silent uninstall leaves
# no file and no entry behind.
# usage: installer_test.sh SETUP.EXE HOST_TEST.EXE VERSION   (in a Wine prefix on a display)
set -euo pipefail
setup=$1
host=$2
version=$3
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
windows_variable() { wine cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { winepath -u "$1" | tr -d '\r'; }

common=$(windows_variable CommonProgramFiles)
programs=$(windows_variable ProgramFiles)
bundle="$common\\VST3\\Tessarine.vst3"
folder="$programs\\Tessarine"
unix_bundle=$(unix_path "$bundle")
unix_folder=$(unix_path "$folder")
# The prefix outlives a run; what a failed earlier run left would pass the checks for this one.
rm -rf "$unix_bundle" "$unix_folder"
wine reg delete "$key" /f >/dev/null 2>&1 || true

wine "$setup" /S || fail "silent install exited with $?"
installed=(
    "$unix_bundle/Contents/x86_64-win/Tessarine.vst3"
    "$unix_folder/tessarine.exe" "$unix_folder/README.txt" "$unix_folder/LICENSE.txt" "$unix_folder/uninstall.exe"
)
for f in "${installed[@]}"; do
    [ -s "$f" ] || fail "$f was not installed"
done
echo "Installed:"
(cd "$unix_bundle/.." && find Tessarine.vst3 -type f) | sed 's/^/  VST3\\/'
(cd "$unix_folder" && find . -type f) | sed 's/^\.\//  Tessarine\\/'

entry=$(wine reg query "$key" | tr -d '\r')
echo "$entry"
grep -Eq "DisplayVersion +REG_SZ +$version\$" <<<"$entry" || fail "the uninstall entry does not name version $version"
grep -E '^ *UninstallString +REG_SZ' <<<"$entry" | grep -Fq "\"$folder\\uninstall.exe\"" \
    || fail "the uninstall entry does not point at $folder\\uninstall.exe"

help=$(wine "$folder\\tessarine.exe" --help | tr -d '\r') || fail "tessarine.exe --help failed in $folder"
grep -q '^usage:' <<<"$help" || fail "tessarine.exe --help printed no usage: $help"

TESSARINE_VST3="$bundle\\Contents\\x86_64-win\\Tessarine.vst3" TESSARINE_CLI="$folder\\tessarine.exe" \
    wine "$host" --gtest_filter='Vst3Host.IdentifiesAs*:Vst3Host.ParametersAppear*:Vst3Host.StateRestores*'

# The uninstaller hands over to a copy of itself in the temporary folder and returns at once.
wine "$folder\\uninstall.exe" /S || fail "silent uninstall exited with $?"
for _ in $(seq 120); do
    [ -e "$unix_folder" ] || [ -e "$unix_bundle" ] || break
    sleep 0.5
done
for f in "$unix_bundle" "$unix_folder"; do
    [ ! -e "$f" ] || fail "$f is still there after uninstalling: $(find "$f" | head)"
done
if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is still there"
fi
echo "Installed, used and uninstalled without a trace"

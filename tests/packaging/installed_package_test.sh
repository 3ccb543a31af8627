#!/usr/bin/env bash
# The Debian package as a user's system sees it, run as root inside a throwaway root: apt installs it with
# what it depends on; LV2 hosts list the plug-in; the installed command line renders a generated WAV and its
# man page is the project's; the VST3 host test loads the installed VST3; removing the package leaves none of
# its files.
# usage: installed_package_test.sh PACKAGE.deb VST3_HOST_TEST [PACKAGES THE HOST TEST NEEDS...]
set -euo pipefail
deb=$(realpath "$1")
host=$2
shift 2
uri=https://brondale.studio/plugins/tessarine

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
install() { apt-get install -y -qq --no-install-recommends "$@" >/dev/null; }

apt-get update -qq
install "$deb"
mapfile -t files < <(dpkg -L tessarine)
echo "Installed $(dpkg-query -W -f='${Package} ${Version}' tessarine): ${#files[@]} paths"

for f in /usr/lib/vst3/Tessarine.vst3/Contents/x86_64-linux/Tessarine.so /usr/lib/lv2/Tessarine.lv2/manifest.ttl \
    /usr/bin/tessarine /usr/bin/tessarine-standalone /usr/share/man/man1/tessarine.1.gz \
    /usr/share/applications/studio.brondale.tessarine.desktop /usr/share/doc/tessarine/copyright; do
    [ -s "$f" ] || fail "$f is not installed"
done

# The tools that look come after the package, so they cannot have brought what it needs.
work=$(mktemp -d)
/usr/bin/tessarine demo --out-dir "$work" --seconds 2 >/dev/null
/usr/bin/tessarine render --in "$work/demo-input.wav" --image "$work/demo-picture.png" --out "$work/out.wav"
[ "$(head -c 4 "$work/out.wav")" = RIFF ] || fail "the installed tessarine wrote no WAV"

# The page is the project's own, set from the same table as the installed command line's help.
page=/usr/share/man/man1/tessarine.1.gz
cmp -s <(zcat "$page") <(/usr/bin/tessarine --man) || fail "$page is not the page the installed tessarine prints"
for heading in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS FILES EXAMPLES; do
    zcat "$page" | grep -qx "\.SH $heading" || fail "$page has no $heading section"
done

install lilv-utils
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri: $(lv2ls)"

[ $# -eq 0 ] || install "$@"
TESSARINE_VST3=/usr/lib/vst3/Tessarine.vst3 TESSARINE_CLI=/usr/bin/tessarine \
    "$host" --gtest_filter='Vst3Host.IdentifiesAs*:Vst3Host.ParametersAppear*:Vst3Host.StateRestores*'

apt-get purge -y -qq tessarine >/dev/null
left=()
for f in "${files[@]}"; do
    # Folders such as /usr/bin are shared; the package's own folders must go with it.
    if [ -d "$f" ]; then
        case "$f" in */Tessarine.vst3* | */Tessarine.lv2* | /usr/share/doc/tessarine*) ;; *) continue ;; esac
    fi
    [ ! -e "$f" ] || left+=("$f")
done
[ ${#left[@]} -eq 0 ] || fail "removing the package left: ${left[*]}"
status=$(dpkg-query -W -f='${Status}' tessarine 2>/dev/null || true)
case "$status" in "" | *not-installed) ;; *) fail "dpkg still has the package: $status" ;; esac
echo "Installed, used and removed without a trace"

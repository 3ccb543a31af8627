#!/usr/bin/env bash
# scripts/debian-mirror against apt configurations written into throwaway roots: each case is a set of files
# and the archive it must print, or "error" when it must fail.
# Usage: debian_mirror_test.sh SCRIPT
set -uo pipefail
script=${1:?scripts/debian-mirror}
failed=0

# case NAME EXPECTED FILE CONTENT [FILE CONTENT ...]: FILE is relative to etc/apt.
case_() {
    local name=$1 expected=$2 root
    shift 2
    root=$(mktemp -d)
    mkdir -p "$root/etc/apt/sources.list.d"
    echo 'VERSION_CODENAME=bookworm' >"$root/etc/os-release"
    while [ $# -gt 0 ]; do
        printf '%b' "$2" >"$root/etc/apt/$1"
        shift 2
    done
    local got status
    got=$(APT_CONFIG_ROOT=$root bash "$script" 2>/dev/null)
    status=$?
    [ $status -ne 0 ] && got=error
    if [ "$got" = "$expected" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name: expected '$expected', got '$got'" >&2
        failed=1
    fi
    rm -rf "$root"
}

deb822='Types: deb\nURIs: http://a.example/debian/\nSuites: bookworm bookworm-updates\nComponents: main\n'
security='Types: deb\nURIs: http://s.example/debian-security\nSuites: bookworm-security\nComponents: main\n'
case_ "deb822" http://a.example/debian sources.list.d/debian.sources "$security\n$deb822"
case_ "deb822 entry switched off" error sources.list.d/debian.sources "${deb822}Enabled: no\n"
case_ "deb822 source entries only" error sources.list.d/debian.sources "Types: deb-src\nURIs: http://x.example/debian\nSuites: bookworm\n"
case_ "one-line with options" http://b.example/debian sources.list \
    "# deb http://old.example/debian bookworm main\ndeb-src http://x.example/debian bookworm main\ndeb [arch=amd64 signed-by=/k.gpg] http://b.example/debian bookworm main\n"
case_ "one-line in a .list file" http://c.example/debian sources.list.d/extra.list "deb http://c.example/debian bookworm main\n"
case_ "security archive only" error sources.list "deb http://s.example/debian-security bookworm-security main\n"
case_ "files that apt does not read" error sources.list.d/debian.sources.disabled "$deb822"
case_ "no configuration" error
exit $failed

#!/usr/bin/env bash
# Checks what a built plug-in binary shows its host: the dynamic symbols it defines must be exactly the format's
# entry points, and the libraries it needs must be system libraries every Linux desktop has.
# Usage: module_exports_test.sh BINARY ENTRY_POINT...
set -uo pipefail

binary=${1:?plug-in binary}
shift
[ $# -gt 0 ] || { echo "FAIL: no entry points given" >&2; exit 1; }
[ -f "$binary" ] || { echo "FAIL: no binary at $binary" >&2; exit 1; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- exported symbols -----------------------------------------------------------------------------
exported=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)
if [ "$exported" != "$expected" ]; then
    fail "$(basename "$binary") exports $(wc -l <<<"$exported") symbols, expected exactly: $*"
    diff <(echo "$expected") <(echo "$exported") | sed -n '1,40p' >&2
else
    echo "exports: $(tr '\n' ' ' <<<"$exported")"
fi

# --- libraries ------------------------------------------------------------------------------------
# Needed directly: the C and C++ runtimes, FreeType and zlib (X11 and friends are opened at run time), and
# libpng and libjpeg, whose Debian archives are not position-independent and so cannot go into a plug-in.
allowed_needed='^(libc|libm|libdl|libpthread|librt|libstdc\+\+|libgcc_s|libfreetype|libfontconfig|libX[A-Za-z0-9]*|libxcb[-a-z0-9]*|libGL|libasound|ld-linux-x86-64|libz|libpng16|libjpeg)\.so'
needed=$(readelf -d "$binary" | awk '/\(NEEDED\)/ { gsub(/[\[\]]/, "", $NF); print $NF }')
while read -r lib; do
    [ -n "$lib" ] || continue
    grep -qE "$allowed_needed" <<<"$lib" || fail "$(basename "$binary") needs $lib, which is not a system library we allow"
done <<<"$needed"
echo "needed: $(tr '\n' ' ' <<<"$needed")"

# Everything ldd resolves, including what FreeType itself pulls in (its own libpng, zlib and brotli), must be
# found and must be one of the libraries a desktop system carries anyway.
allowed_loaded="$allowed_needed"'|^(linux-vdso|libpng16|libz|libbrotli(dec|common)|libbz2|libexpat|libuuid|libXau|libXdmcp|libbsd|libmd)\.so'
loaded=$(ldd "$binary") || fail "ldd could not resolve $(basename "$binary")"
if grep -q "not found" <<<"$loaded"; then
    fail "unresolved libraries: $(grep "not found" <<<"$loaded" | tr '\n' ' ')"
fi
while read -r lib; do
    [ -n "$lib" ] || continue
    lib=$(basename "$lib")
    grep -qE "$allowed_loaded" <<<"$lib" || fail "$(basename "$binary") loads $lib"
done < <(awk '{ print $1 }' <<<"$loaded")

# FFTW and giflib are linked in from their static archives.
for lib in libgif libfftw3f; do
    grep -q "$lib" <<<"$needed" && fail "$(basename "$binary") links $lib dynamically"
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: $(basename "$binary") exports only its entry points and needs only system libraries"

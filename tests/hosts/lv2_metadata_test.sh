#!/usr/bin/env bash
# Validates the built LV2 bundle's Turtle against the LV2 schemas installed with lv2-dev, and reads back what
# hosts show of it: the version in the manifest and the data, and the author's e-mail (a mailto: address or none).
# Usage: lv2_metadata_test.sh BUNDLE_DIR PLUGIN_URI VERSION [SCHEMA_DIR]
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plugin URI}
version=${3:?version, major.minor.micro}
schemas=${4:-/usr/lib/lv2}

[ -f "$bundle/manifest.ttl" ] || { echo "FAIL: no LV2 bundle at $bundle" >&2; exit 1; }
[ -f "$schemas/schemas.lv2/manifest.ttl" ] || { echo "FAIL: no LV2 schemas in $schemas (install lv2-dev)" >&2; exit 1; }
failed=0

report=$(sord_validate "$schemas"/*/*.ttl "$bundle"/*.ttl 2>&1)
status=$?
if [ $status -ne 0 ] || ! grep -q "^Found 0 errors" <<<"$report"; then
    echo "FAIL: sord_validate reports errors in $bundle:" >&2
    echo "$report" >&2
    failed=1
fi

# Every triple of the bundle as N-Triples, one per line, relative IRIs resolved against their files.
triples=$(for f in "$bundle"/*.ttl; do sordi -i turtle -o ntriples "$f" "file://$(realpath "$f")"; done)
IFS=. read -r _ minor micro <<<"$version"
lv2='http://lv2plug.in/ns/lv2core#'
integer='^^<http://www.w3.org/2001/XMLSchema#integer>'
manifest=$(sordi -i turtle -o ntriples "$bundle/manifest.ttl" "file://$(realpath "$bundle/manifest.ttl")")
for part in "minorVersion \"$minor\"" "microVersion \"$micro\""; do
    name=${part%% *}
    grep -qF -- "<$uri> <$lv2$name> ${part#* }$integer" <<<"$manifest" ||
        { echo "FAIL: the manifest does not give <$uri> lv2:$part" >&2; failed=1; }
done
grep -qF -- "<http://usefulinc.com/ns/doap#revision> \"$version\"" <<<"$triples" ||
    { echo "FAIL: no doap:release with revision $version" >&2; failed=1; }
if grep -F "<http://xmlns.com/foaf/0.1/mbox>" <<<"$triples" | grep -vq "<mailto:"; then
    echo "FAIL: an author e-mail that is not a mailto: address:" >&2
    grep -F "<http://xmlns.com/foaf/0.1/mbox>" <<<"$triples" >&2
    failed=1
fi

[ $failed -eq 0 ] && echo "PASS: $bundle validates; version $version; no bad author e-mail"
exit $failed

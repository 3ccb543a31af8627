#!/usr/bin/env bash
# Validates the built LV2 bundle's Turtle against the LV2 schemas installed with lv2-dev, and reads back what
# hosts show of it: the version in the manifest and the data, the author's e-mail (a mailto: address or none),
# and the category hosts list it under (its plug-in class, as lilv's lv2info names it).
# Usage: lv2_metadata_test.sh BUNDLE_DIR PLUGIN_URI VERSION [SCHEMA_DIR]
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plugin URI}
version=${3:?version, major.minor.micro}
schemas=${4:-/usr/lib/lv2}

[ -f "$bundle/manifest.ttl" ] || { echo "FAIL: no LV2 bundle at $bundle" >&2; exit 1; }
[ -f "$schemas/schemas.lv2/manifest.ttl" ] || { echo "FAIL: no LV2 schemas in $schemas (install lv2-dev)" >&2; exit 1; }
for tool in sord_validate sordi lv2info; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps --tests)" >&2; exit 1; }
done
failed=0

# LV2's own vocabularies (bundles whose manifest describes something under lv2plug.in/ns) and their schemas
# only: plug-ins installed beside them (the benchmarks' peers) are not ours to judge.
vocabulary_files=("$schemas"/schemas.lv2/*.ttl)
for manifest in "$schemas"/*/manifest.ttl; do
    grep -q "^<http://lv2plug.in/ns/" "$manifest" && vocabulary_files+=("$(dirname "$manifest")"/*.ttl)
done
report=$(sord_validate "${vocabulary_files[@]}" "$bundle"/*.ttl 2>&1)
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

grep -qF -- "<$uri> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <${lv2}SpectralPlugin>" <<<"$triples" ||
    { echo "FAIL: <$uri> is not declared an lv2:SpectralPlugin" >&2; failed=1; }
# lilv picks one class among the plug-in's types, and a host shows that class's label; it sees the bundle beside
# the LV2 core and schema bundles only, so an installed copy of the plug-in cannot answer instead.
world=$(mktemp -d)
trap 'rm -rf "$world"' EXIT
ln -s "$(realpath "$bundle")" "$schemas/core.lv2" "$schemas/schemas.lv2" "$world/"
# The plug-in's class comes first; its UI's class follows.
class=$(LV2_PATH=$world lv2info "$uri" 2>&1 | sed -n 's/^[[:space:]]*Class:[[:space:]]*//p' | head -n 1)
[ "$class" = "Spectral Plugin" ] ||
    { echo "FAIL: lv2info shows the class as '$class', not 'Spectral Plugin'" >&2; failed=1; }

[ $failed -eq 0 ] && echo "PASS: $bundle validates; version $version; no bad author e-mail; class $class"
exit $failed

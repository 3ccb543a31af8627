#!/bin/sh
# Mends what JUCE's LV2 generator writes wrongly into the bundle's Turtle, after it has written it and before
# the bundle is copied. Each mend changes only what is wrong, so a file JUCE already writes right is left as it
# is, and running this twice changes nothing; a line can go when JUCE mends its fault.
# Usage: fix-lv2-bundle.sh BUNDLE_DIR PLUGIN_URI MINOR_VERSION MICRO_VERSION
set -eu

bundle=${1:?the LV2 bundle folder}
uri=${2:?the plug-in URI}
minor=${3:?the minor version}
micro=${4:?the micro version}

# Runs a sed or awk program over a file in place, touching the file only when something changed.
rewrite() {
    file=$1
    shift
    "$@" "$file" >"$file.fixed"
    if cmp -s "$file" "$file.fixed"; then rm -f "$file.fixed"; else mv "$file.fixed" "$file"; fi
}

# dsp.ttl, JUCE 7.0.5: the scale points of choice and switch parameters are written with normalised values
# (i / (steps - 1)) while lv2:minimum, lv2:maximum and the values hosts send are in the parameter's units, so
# hosts pair values with the wrong labels. JUCE 8 writes them in the parameter's units.
rewrite "$bundle/dsp.ttl" awk '
function abs(x) { return x < 0 ? -x : x }
function number(x) { return x == int(x) ? sprintf("%d", x) : sprintf("%.6g", x) }
function reset() { lines = 0; count = 0; lo = ""; hi = ""; split("", valueLine) }
function flush(   i, k, normalised, line) {
    normalised = count >= 2 && lo != "" && hi != "" && !(lo + 0 == 0 && hi + 0 == 1)
    for (k = 0; k < count && normalised; ++k)
        if (abs(values[k] - k / (count - 1)) > 1e-4)
            normalised = 0
    for (i = 0; i < lines; ++i) {
        line = block[i]
        if (normalised && (i in valueLine))
            sub(/rdf:value [^ \t;]+/, "rdf:value " number(lo + valueLine[i] * (hi - lo) / (count - 1)), line)
        print line
    }
    reset()
}
BEGIN { reset() }
/^[ \t]*$/ { flush(); print; next }
{
    block[lines] = $0
    if ($1 == "lv2:minimum") lo = $2 + 0
    if ($1 == "lv2:maximum") hi = $2 + 0
    if ($1 == "rdf:value") { values[count] = $2 + 0; valueLine[lines] = count; ++count }
    ++lines
}
END { flush() }
'

# dsp.ttl: lv2:portProperty belongs to ports, but JUCE puts enumeration and toggled on the lv2:Parameter
# subjects (one tab in); the ports' own properties (two tabs in) stay. Hosts read parameters' choices from their
# scale points and their type from rdfs:range.
# dsp.ttl: doap:maintainer and doap:release describe a doap:Project, which JUCE does not say the plug-in is.
# dsp.ttl: JUCE writes an empty foaf:mbox when no e-mail is set, which hosts show as the file's own address.
rewrite "$bundle/dsp.ttl" sed \
    -e '/^	lv2:portProperty lv2:enumeration\( , lv2:toggled\)\{0,1\} ;$/d' \
    -e '/^	a lv2:Plugin/{/doap:Project/!s/ ;$/ , doap:Project ;/;}' \
    -e '/^		foaf:mbox <> ;$/d'

# dsp.ttl: JUCE types an effect as plain lv2:Plugin, so hosts have no category to list it under (lilv falls back to
# doap:Project, whose label is a translation). The picture shapes the spectrum frame by frame, which is what
# hosts' Spectral category holds. A statement of its own, with no prefix, so it holds whatever JUCE writes.
if ! grep -q "SpectralPlugin" "$bundle/dsp.ttl"; then
    cat >>"$bundle/dsp.ttl" <<TTL

<$uri>
	a <http://lv2plug.in/ns/lv2core#SpectralPlugin> .
TTL
fi

# ui.ttl: ui:noUserResize is a feature, not extension data (and this editor can be resized); opts:interface is
# extension data, not a feature.
rewrite "$bundle/ui.ttl" awk '
/lv2:extensionData/ { section = "data" }
/lv2:optionalFeature/ { section = "feature" }
/lv2:requiredFeature|opts:supportedOption/ { section = "" }
section == "data" && $1 == "ui:noUserResize" && $2 == "," { next }
section == "feature" && $1 == "opts:interface" && $2 == "," { next }
{ print }
'

# manifest.ttl: the preset stores the program index under a property nothing defines, and the version hosts
# compare bundles by (lv2:minorVersion, lv2:microVersion) is only in dsp.ttl, which hosts read later.
manifest="$bundle/manifest.ttl"
if ! grep -q "^<$uri:Program>" "$manifest"; then
    cat >>"$manifest" <<TTL

<$uri:Program>
	a <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;
	rdfs:label "Program" ;
	rdfs:comment "The built-in program a preset selects, by its index." .
TTL
fi
if ! grep -q "lv2:minorVersion" "$manifest"; then
    cat >>"$manifest" <<TTL

<$uri>
	lv2:minorVersion $minor ;
	lv2:microVersion $micro .
TTL
fi

#!/bin/sh
# JUCE 7.0.5's LV2 wrapper writes the scale points of a choice or switch parameter with normalised values
# (i / (steps - 1)) while the parameter's lv2:minimum and lv2:maximum, and the values hosts send, are in the
# parameter's own units (0 .. steps - 1). Hosts then pair most values with the wrong label. JUCE 8 writes the
# values in the parameter's units; this rewrites the first form into the second and changes nothing else, so a
# file that is already right is left as it is.
# Usage: fix-lv2-scale-points.sh DSP_TTL
set -eu

ttl=${1:?dsp.ttl of the LV2 bundle}
fixed="$ttl.fixed"

awk '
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
' "$ttl" >"$fixed"

if cmp -s "$ttl" "$fixed"; then
    rm -f "$fixed"
else
    mv "$fixed" "$ttl"
fi

#!/usr/bin/env bash
# Reads the built LV2 bundle with lilv, as hosts do, and checks that every choice parameter's scale points carry
# the parameter's own values (0, 1, 2, ...) with the labels of our parameter table, and every switch's 0 and 1
# carry Off and On. lv2info lists ports only, and our parameters are lv2:Parameter properties, so a small lilv
# program reads them.
# Usage: lv2_scale_points_test.sh BUNDLE_DIR PLUGIN_URI TESSARINE_CLI CHECKER
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plugin URI}
cli=${3:?tessarine command line}
checker=${4:?lv2_scale_points program}

[ -f "$bundle/manifest.ttl" ] || { echo "FAIL: no LV2 bundle at $bundle" >&2; exit 1; }

table=$("$cli" params --json | tr -d '\r' | awk '
    function text(line) { sub(/^[^:]*:[ \t]*"/, "", line); sub(/",?[ \t]*$/, "", line); return line }
    /^[ \t]*"id":/ { id = text($0); n = 0; next }
    /^[ \t]*"choices":/ { listing = 1; next }
    listing && /^[ \t]*\]/ { listing = 0; next }
    listing { item = $0; sub(/^[ \t]*"/, "", item); sub(/",?[ \t]*$/, "", item); choice[n++] = item; next }
    /^[ \t]*"kind":/ {
        kind = text($0)
        if (kind == "choice")
            for (i = 0; i < n; ++i)
                printf "%s\t%d\t%s\n", id, i, choice[i]
        if (kind == "bool")
            printf "%s\t0\tOff\n%s\t1\tOn\n", id, id
    }')
[ -n "$table" ] || { echo "FAIL: no choice parameters in '$cli params --json'" >&2; exit 1; }
choices=$(cut -f1 <<<"$table" | sort -u | wc -l)
echo "expecting scale points for $choices choice and switch parameters"

LV2_PATH=$(cd "$bundle/.." && pwd) "$checker" "$uri" <<<"$table"

#!/usr/bin/env bash
# The manual page the command line prints (and the package installs) as man shows it: no warnings from man or
# groff, every section, every command the CLI knows with every option its usage names, and no option the
# command would refuse.
# Usage: man_page_test.sh TESSARINE
set -uo pipefail
cli=$(realpath "${1:?the tessarine command line}")

for tool in man groff col; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps --tests)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

"$cli" --man >"$work/tessarine.1" || { echo "FAIL: tessarine --man failed" >&2; exit 1; }
MANWIDTH=80 man --warnings -l "$work/tessarine.1" 2>"$work/warnings" | col -b >"$work/page.txt"
[ -s "$work/warnings" ] && fail "man reports warnings:"$'\n'"$(cat "$work/warnings")"
# A page the reader sees set, not its roff: no requests or escapes left standing.
grep -nE '^\.|\\f|\\-' "$work/page.txt" && fail "roff shows through in the set page"

# The text of one section: from its heading to the next heading.
section() { awk -v want="$1" '/^[A-Z][A-Z ]*$/ { inside = ($0 == want); next } inside' "$work/page.txt"; }
for heading in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS FILES EXAMPLES; do
    [ -n "$(section "$heading" | tr -d '[:space:]')" ] || fail "no $heading section, or an empty one"
done

# Each command: what follows its heading in COMMANDS up to the next command's heading.
section COMMANDS >"$work/commands.txt"
entry() { awk -v want="$1" '/^   [a-z]+$/ { inside = ($1 == want); next } inside' "$work/commands.txt"; }
mapfile -t commands < <("$cli" --help | sed -n 's/^  tessarine \([a-z][a-z]*\) .*/\1/p' | sort -u)
[ ${#commands[@]} -ge 2 ] || fail "tessarine --help lists no commands: $("$cli" --help)"
# Every option the page describes, a tagged paragraph in its source, as COMMAND (or @SECTION) OPTION ARGUMENT.
awk '/^\.SH / { where = "@" $2 } /^\.SS / { where = $2 }
     previous == ".TP" { line = $0; gsub(/\\-/, "-", line); gsub(/\\f[BIRP]/, "", line); split(line, w, " ");
                         print where "\t" w[1] "\t" w[2] }
     { previous = $0 }' "$work/tessarine.1" >"$work/tags"
described() { grep -qP "^\Q$1\E\t\Q$2\E\t" "$work/tags"; }
for name in "${commands[@]}"; do
    [ "$(entry "$name" | wc -w)" -ge 10 ] || { fail "COMMANDS does not describe '$name'"; continue; }
    # Every option its usage names is described under it or among the shared OPTIONS.
    usage=$("$cli" --help | awk -v want="$name" '/^  tessarine / { inside = ($2 == want) } /^  / && inside')
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
        described "$name" "$option" || described @OPTIONS "$option" || fail "the page does not describe $name $option"
    done
    # And every option described under it is one the command takes: given with a value when the page shows
    # one, it is read, and the parser stops only at the unknown option after it.
    while IFS=$'\t' read -r _ option argument; do
        args=("$name")
        [ "$name" = state ] && args+=(save)
        args+=("$option")
        [ -n "$argument" ] && args+=(x)
        (cd "$work" && "$cli" "${args[@]}" --not-an-option) >/dev/null 2>"$work/err"
        grep -qF "unknown option '--not-an-option'" "$work/err" ||
            fail "the page describes $name $option${argument:+ $argument}, which $name refuses: $(head -n 1 "$work/err")"
    done < <(grep -P "^\Q$name\E\t" "$work/tags")
done
for option in --help --version --man; do
    described @OPTIONS "$option" || fail "OPTIONS does not describe $option"
done

[ $failed -eq 0 ] && echo "PASS: the page sets without warnings and describes ${#commands[@]} commands: ${commands[*]}"
exit $failed

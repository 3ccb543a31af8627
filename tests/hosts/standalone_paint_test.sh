#!/usr/bin/env bash
# Paints in the Standalone app's real window on a virtual X display, as a user does: PAINT, a drag across the
# canvas, Ctrl+Z and Ctrl+Shift+Z; then saves a look and checks, through the command line, that the cells
# under the drag are painted and that the look sounds different from the unpainted one.
# Usage: standalone_paint_test.sh STANDALONE_BINARY CLI_BINARY [SCREENSHOT_OUT]
set -uo pipefail

app=${1:?standalone binary}
cli=${2:?command-line binary}
shot_out=${3:-}
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=x11_window.sh
. "$here/x11_window.sh"

for tool in xvfb-run xdotool import convert timeout; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed (scripts/install-deps installs xvfb, xdotool, imagemagick)"
done
[ -x "$app" ] || fail "no Standalone app at $app"

if [ -z "${TESSARINE_IN_XVFB:-}" ]; then
    TESSARINE_IN_XVFB=1 exec timeout -k 5 180 xvfb-run -a -s "-screen 0 1600x1200x24" "$(readlink -f "$0")" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-paint.XXXXXX")
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

HOME="$work" timeout -k 5 170 "$app" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tessarine$' | head -1)
[ -n "$window" ] || fail "no window named Tessarine appeared"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
locate_editor

shoot() { # name
    import -window root "$work/screen.png" || fail "screenshot failed"
    [ -n "$shot_out" ] && cp "$work/screen.png" "${shot_out%.png}-$1.png"
    return 0
}

# Screenshots until the pixel shows the colour, for up to 20 s: a checked build draws slowly.
shows() { # name x y r g b
    local _
    for _ in $(seq 20); do
        shoot "$1"
        near "$(pixel "$2" "$3")" "$4" "$5" "$6" 8 && return 0
        sleep 1
    done
    return 1
}

# Saves the current state as a look, from the keyboard: LOOKS, "Save look..." (third from the menu's end).
save_look() { # name
    read -r lx ly <<<"$(design_point 678 116)"
    xdotool mousemove --sync "$lx" "$ly" click 1
    sleep 1
    xdotool key Up Up Up Return
    timeout 20 xdotool search --sync --onlyvisible --name '^Save look$' >/dev/null || fail "no Save look dialog"
    sleep 1
    xdotool type --delay 20 "$1"
    xdotool key Return
    for _ in $(seq 30); do
        [ -f "$work/.local/share/Tessarine/Looks/$1.tessarine" ] && return 0
        sleep 0.2
    done
    fail "the look '$1' was not saved"
}

save_look "Before Paint"

# PAINT sits left of LOOKS; in paint mode the canvas is the picture area under the tool row.
read -r px py <<<"$(design_point 608 117)"
xdotool mousemove --sync "$px" "$py" click 1
sleep 3
canvas_point() { # column row -> "x y": the centre of a cell
    design_point "$(awk -v c="$1" 'BEGIN { print 26 + (c + 0.5) * 687 / 160 }')" \
        "$(awk -v r="$2" 'BEGIN { print 162 + (r + 0.5) * 162 / 120 }')"
}
read -r sx sy <<<"$(canvas_point 20 60)"
read -r ex ey <<<"$(canvas_point 140 60)"
xdotool mousemove --sync "$sx" "$sy" mousedown 1
for column in $(seq 30 10 140); do
    read -r mx my <<<"$(canvas_point "$column" 60)"
    xdotool mousemove --sync "$mx" "$my"
done
xdotool mouseup 1
read -r ax ay <<<"$(canvas_point 80 60)"
read -r bx by <<<"$(canvas_point 80 30)"
shows painted "$ax" "$ay" 255 255 255 || fail "the dragged cells are not white on screen: $(pixel "$ax" "$ay")"
near "$(pixel "$bx" "$by")" 0 0 0 8 || fail "a cell away from the drag is not black: $(pixel "$bx" "$by")"
echo "a drag across the canvas painted it"

xdotool key ctrl+z
shows undone "$ax" "$ay" 0 0 0 || fail "Ctrl+Z did not undo the stroke: $(pixel "$ax" "$ay")"
xdotool key ctrl+shift+z
shows redone "$ax" "$ay" 255 255 255 || fail "Ctrl+Shift+Z did not redo the stroke: $(pixel "$ax" "$ay")"
echo "Ctrl+Z and Ctrl+Shift+Z undid and redid it"

save_look "After Paint"

# What the plug-in saved: the painted cells, and a different sound.
export XDG_DATA_HOME="$work/.local/share"
"$cli" grid --look "After Paint" --out "$work/grid.png" || fail "the painted look gave no grid"
# The screen's scale may put the drag a row either side of 60; the cells around it stay black.
painted_rows=0
for row in 59 60 61; do
    near "$(pixel 80 "$row" "$work/grid.png")" 255 255 255 0 && painted_rows=$((painted_rows + 1))
done
[ "$painted_rows" -ge 1 ] || fail "the saved grid has no painted cell at column 80 near row 60"
for cell in "80 50" "80 70" "5 60" "155 60"; do
    near "$(pixel $cell "$work/grid.png")" 0 0 0 0 || fail "the saved grid's cell $cell is $(pixel $cell "$work/grid.png")"
done
"$cli" demo --out-dir "$work/demo" --seconds 2 >/dev/null || fail "no demo signal"
for look in "Before Paint" "After Paint"; do
    "$cli" render --in "$work/demo/demo-input.wav" --out "$work/$look.wav" --look "$look" --tail 0 >/dev/null ||
        fail "rendering '$look' failed"
done
cmp -s "$work/Before Paint.wav" "$work/After Paint.wav" && fail "the painted look sounds as the unpainted one"
echo "the saved look holds the painted cells and sounds different"

kill -TERM "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
echo "PASS"

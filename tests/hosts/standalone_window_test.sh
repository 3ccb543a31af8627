#!/usr/bin/env bash
# Starts the Standalone app on a virtual X display, takes a screenshot of the screen and checks that the
# editor's window is there and drawn (panel colours at the panels, not a blank or black window), then closes it.
# Then loads a picture the way a user would: a click on the picture area opens the file dialog, the path is
# typed and confirmed, and the preview must show the picture (JUCE's dialog, in the editor's colours, as no
# zenity or kdialog is installed); and saves a look with the keyboard. Last, started again with an output device
# (ALSA's null one), the demo loop must play at once, and with a stand-in zenity on the PATH
# the same click must ask zenity and no JUCE dialog.
# Usage: standalone_window_test.sh STANDALONE_BINARY [SCREENSHOT_OUT]
set -uo pipefail

app=${1:?standalone binary}
shot_out=${2:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in xvfb-run xdotool import convert timeout; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed (scripts/install-deps installs xvfb, xdotool, imagemagick)"
done
[ -x "$app" ] || fail "no Standalone app at $app"

# Everything below runs inside one virtual display; the inner script reports through its exit code.
if [ -z "${TESSARINE_IN_XVFB:-}" ]; then
    TESSARINE_IN_XVFB=1 exec timeout -k 5 120 xvfb-run -a -s "-screen 0 1600x1200x24" "$(readlink -f "$0")" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-standalone.XXXXXX")
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A private home keeps the app's saved device settings out of the user's.
HOME="$work" timeout -k 5 100 "$app" >"$work/app.log" 2>&1 &
app_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tessarine$' | head -1)
[ -n "$window" ] || fail "no window named Tessarine appeared"

# Give the editor a moment to paint after mapping.
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x${HEIGHT}"
import -window root "$work/screen.png" || fail "screenshot failed"
[ -n "$shot_out" ] && cp "$work/screen.png" "$shot_out"

pixel() { # x y -> "r g b"
    convert "$work/screen.png" -format '%[fx:int(255*p{'"$1"','"$2"'}.r)] %[fx:int(255*p{'"$1"','"$2"'}.g)] %[fx:int(255*p{'"$1"','"$2"'}.b)]' info:
}

# The editor fills the window's bottom part (the app may show a notice bar above it); find the header's
# left panel edge by scanning down the window's left side for the panel colour, then check every panel.
near() { # "r g b" r g b tolerance
    read -r r g b <<<"$1"
    local dr=$((r - $2)) dg=$((g - $3)) db=$((b - $4))
    [ ${dr#-} -le "$5" ] && [ ${dg#-} -le "$5" ] && [ ${db#-} -le "$5" ]
}

# The editor's content is scaled by s = min(w / 1120, h / 830) of the editor's own size; the editor is at the
# bottom of the window, as wide as it.
scale=$(awk -v w="$WIDTH" 'BEGIN { printf "%.6f", w / 1120 }')
editor_h=$(awk -v w="$WIDTH" 'BEGIN { printf "%d", w * 830 / 1120 + 0.5 }')
top=$((Y + HEIGHT - editor_h))
checked=0
for point in "18 51" "18 262" "18 534" "18 729" "739 173" "739 333" "739 493" "739 697"; do
    read -r dx dy <<<"$point"
    # The point and two a little further in: window frames differ by a pixel or two between JUCE versions.
    found=
    for step in 0 4 8; do
        px=$(awk -v x="$X" -v d="$((dx + step))" -v s="$scale" 'BEGIN { printf "%d", x + d * s }')
        py=$(awk -v y="$top" -v d="$dy" -v s="$scale" 'BEGIN { printf "%d", y + d * s }')
        colour=$(pixel "$px" "$py")
        if near "$colour" 0x17 0x1c 0x2a 26; then
            found=1
            break
        fi
    done
    [ -n "$found" ] || fail "no panel colour at design point $point (screen $px,$py): $colour"
    checked=$((checked + 1))
done
gap=$(pixel "$(awk -v x="$X" -v s="$scale" 'BEGIN { printf "%d", x + 730 * s }')" \
            "$(awk -v y="$top" -v s="$scale" 'BEGIN { printf "%d", y + 400 * s }')")
near "$gap" 0x0d 0x11 0x1c 26 || fail "the gap between panels is not the window's background: $gap"
echo "panel colours found at $checked panels"

# Loading a picture: a solid colour, so the preview's colour proves it arrived.
convert -size 64x48 xc:'#e02020' "$work/red.png" || fail "could not make the test picture"
design_point() { # dx dy -> "x y" on screen
    awk -v x="$X" -v y="$top" -v dx="$1" -v dy="$2" -v s="$scale" 'BEGIN { printf "%d %d", x + dx * s, y + dy * s }'
}
read -r cx cy <<<"$(design_point 369 247)"
before=$(pixel "$cx" "$cy")
# Points across the MODES panel, which loading a picture does not change: after the dialog has closed they
# must read as before it opened, not as the dialog that covered them.
modes_points=()
for dy in 470 530 590; do
    for dx in 40 160 280 400 520 640; do
        modes_points+=("$(design_point "$dx" "$dy")")
    done
done
modes_before=()
for point in "${modes_points[@]}"; do
    modes_before+=("$(pixel $point)")
done
xdotool mousemove --sync "$cx" "$cy" click 1
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Choose an image$' | head -1)
[ -n "$dialog" ] || fail "a click on the picture area did not open the file dialog"
sleep 1
# The file name box sits just above the dialog's buttons; it needs a click before it takes typing.
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/DIALOG_/')"
# Without zenity or kdialog the dialog is JUCE's, in the editor's colours: its list is the editor's dark
# well, not the framework's teal grey.
if ! command -v zenity >/dev/null && ! command -v kdialog >/dev/null; then
    import -window root "$work/screen.png" || fail "screenshot failed"
    [ -n "$shot_out" ] && cp "$work/screen.png" "${shot_out%.png}-dialog.png"
    list_colour=$(pixel $((DIALOG_X + DIALOG_WIDTH / 2)) $((DIALOG_Y + DIALOG_HEIGHT / 2)))
    near "$list_colour" 0x0d 0x11 0x1c 10 || fail "the file dialog's list is not in the editor's colours: $list_colour"
    echo "file dialog in the editor's colours: list $list_colour"
fi
xdotool mousemove --sync $((DIALOG_X + DIALOG_WIDTH / 2)) $((DIALOG_Y + DIALOG_HEIGHT - 62)) click 1
xdotool type --delay 20 "$work/red.png"
# JUCE's own dialog takes a typed path in two steps: Return goes to its folder and selects the file, the next
# Return opens it.
for _ in $(seq 3); do
    xdotool search --onlyvisible --name '^Choose an image$' >/dev/null 2>&1 || break
    xdotool key Return
    sleep 1
done
xdotool search --onlyvisible --name '^Choose an image$' >/dev/null 2>&1 && fail "the file dialog did not close"
sleep 1
import -window root "$work/screen.png" || fail "screenshot failed"
[ -n "$shot_out" ] && cp "$work/screen.png" "${shot_out%.png}-picture.png"
after=$(pixel "$cx" "$cy")
near "$after" 0xe0 0x20 0x20 12 || fail "the preview does not show the chosen picture (before: $before, after: $after)"
echo "picture loaded through the file dialog: preview $after"
for i in "${!modes_points[@]}"; do
    read -r r g b <<<"${modes_before[$i]}"
    now=$(pixel ${modes_points[$i]})
    near "$now" "$r" "$g" "$b" 8 || fail "the MODES panel at ${modes_points[$i]} reads $now after the dialog, ${modes_before[$i]} before"
done
echo "MODES panel as before the dialog at ${#modes_points[@]} points"

# A tooltip: resting on the MODES panel's RESET button brings up its tip beside the pointer, and it goes when
# the pointer leaves the window (the editor runs its tooltip window only while the pointer is over it).
read -r rx ry <<<"$(design_point 680 453)"
# Where the tip shows, left of the button (whose own highlight is no tip) and around the pointer's height.
read -r tx ty <<<"$(design_point 300 420)"
tip_size=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 345 * s, 50 * s }')
tip_area() { # screenshot out
    convert "$1" -crop "$tip_size+$tx+$ty" +repage "$2"
}
changed_pixels() { # a b -> how many pixels differ
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
tip_area "$work/screen.png" "$work/tip-before.png"
xdotool mousemove --sync "$rx" "$ry"
sleep 0.3
xdotool mousemove --sync $((rx + 2)) "$ry"
sleep 2
import -window root "$work/tip.png" || fail "screenshot failed"
[ -n "$shot_out" ] && cp "$work/tip.png" "${shot_out%.png}-tooltip.png"
tip_area "$work/tip.png" "$work/tip-shown.png"
shown=$(changed_pixels "$work/tip-before.png" "$work/tip-shown.png")
[ "${shown:-0}" -gt 400 ] || fail "no tooltip under the pointer on the RESET button ($shown pixels changed)"
# Out of the window: beside it, on the side the screen has room.
if [ "$X" -gt 10 ]; then outside_x=$((X - 5)); else outside_x=$((X + WIDTH + 5)); fi
xdotool mousemove --sync "$outside_x" "$Y"
sleep 1
import -window root "$work/tip-gone.png" || fail "screenshot failed"
tip_area "$work/tip-gone.png" "$work/tip-after.png"
left=$(changed_pixels "$work/tip-before.png" "$work/tip-after.png")
[ "${left:-1}" -lt 20 ] || fail "the tooltip stayed up after the pointer left the window ($left pixels changed)"
echo "tooltip shown on hover ($shown pixels), gone when the pointer left ($left pixels)"

# Saving a look with the keyboard alone: LOOKS, then "Save look..." (third from the menu's end), then the
# name typed straight into the dialog and Enter. The name field must have the keyboard, and Enter save.
read -r lx ly <<<"$(design_point 678 116)"
xdotool mousemove --sync "$lx" "$ly" click 1
sleep 1
xdotool key Up Up Up Return
naming=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save look$' | head -1)
[ -n "$naming" ] || fail "LOOKS, then Save look..., did not open the naming dialog"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$naming" | sed 's/^/NAMING_/')"
xdotool type --delay 20 "Typed Look"
xdotool key Return
for _ in $(seq 30); do
    [ -f "$work/.local/share/Tessarine/Looks/Typed Look.tessarine" ] && break
    sleep 0.2
done
import -window root "$work/save-look.png" || fail "screenshot failed"
[ -n "$shot_out" ] && cp "$work/save-look.png" "${shot_out%.png}-save-look.png"
[ -f "$work/.local/share/Tessarine/Looks/Typed Look.tessarine" ] ||
    fail "typing a name and Enter did not save the look ($(ls "$work/.local/share/Tessarine/Looks" 2>&1))"
for _ in $(seq 30); do
    xdotool search --onlyvisible --name '^Save look$' >/dev/null 2>&1 || break
    sleep 0.2
done
xdotool search --onlyvisible --name '^Save look$' >/dev/null 2>&1 && fail "the naming dialog stayed open"
echo "look saved from the keyboard: name typed into the dialog, Enter"
# The editor with the dialog gone, to compare with later.
sleep 1
import -window root "$work/after-save.png" || fail "screenshot failed"

# The same name again: "Replace look?" asks over a clean editor, nothing of the naming dialog left behind it.
xdotool mousemove --sync "$lx" "$ly" click 1
sleep 1
xdotool key Up Up Up Return
timeout 20 xdotool search --sync --onlyvisible --name '^Save look$' >/dev/null || fail "the naming dialog did not open again"
sleep 1
xdotool type --delay 20 "Typed Look"
xdotool key Return
replace=$(timeout 20 xdotool search --sync --onlyvisible --name '^Replace look\?$' | head -1)
[ -n "$replace" ] || fail "saving under a name in use did not ask to replace it"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$replace" | sed 's/^/REPLACE_/')"
# Where the naming dialog was, outside the question's own window, the screen must be the editor as before
# (given a slow build its time to redraw).
uncovered() { # in out
    convert "$1" -fill black -draw "rectangle $REPLACE_X,$REPLACE_Y $((REPLACE_X + REPLACE_WIDTH)),$((REPLACE_Y + REPLACE_HEIGHT))" \
        -crop "${NAMING_WIDTH}x${NAMING_HEIGHT}+${NAMING_X}+${NAMING_Y}" +repage "$2"
}
uncovered "$work/after-save.png" "$work/naming-before.png"
for _ in $(seq 20); do
    import -window root "$work/replace.png" || fail "screenshot failed"
    uncovered "$work/replace.png" "$work/naming-after.png"
    stale=$(changed_pixels "$work/naming-before.png" "$work/naming-after.png")
    [ "${stale:-1}" -lt 50 ] && break
    sleep 0.5
done
[ -n "$shot_out" ] && cp "$work/replace.png" "${shot_out%.png}-replace.png"
[ "${stale:-1}" -lt 50 ] || fail "pieces of the naming dialog stayed on screen behind Replace look? ($stale pixels)"
xdotool key Return
for _ in $(seq 30); do
    xdotool search --onlyvisible --name '^Replace look\?$' >/dev/null 2>&1 || break
    sleep 0.2
done
xdotool search --onlyvisible --name '^Replace look\?$' >/dev/null 2>&1 && fail "Enter did not answer Replace look?"
echo "Replace look? over a clean editor ($stale stale pixels), Enter replaced the look"

# Asked for more than the screen has room for, the window stays within it (the screen is 1600 x 1200).
xdotool windowsize "$window" 1590 1190
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "asked for 1590x1190: window at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -le 1600 ] && [ "$HEIGHT" -le 1200 ] || fail "the window grew past the screen: ${WIDTH}x${HEIGHT}"

# Close it the way a window manager would ask, then make sure it goes away.
xdotool windowclose "$window" 2>/dev/null || true
kill -TERM "$app_pid" 2>/dev/null
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the app did not quit"
fi
wait "$app_pid" 2>/dev/null
app_pid=

# Where the desktop has a dialog of its own, it is the one that opens: a stand-in zenity on the PATH answers
# with the picture's path, and no JUCE dialog may appear.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<STUB
#!/bin/sh
echo "\$@" >"$work/zenity-asked"
echo "$work/red.png"
STUB
chmod +x "$work/bin/zenity"
# An output device this time (ALSA's null one, which discards what it gets): the player loops its demo
# through the effect from the start, so the output meter moves with nobody touching anything.
printf 'pcm.!default {\n    type null\n}\n' >"$work/.asoundrc"
PATH="$work/bin:$PATH" HOME="$work" timeout -k 5 60 "$app" >"$work/app-native.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tessarine$' | head -1)
[ -n "$window" ] || fail "no window named Tessarine appeared the second time"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$(awk -v w="$WIDTH" 'BEGIN { printf "%.6f", w / 1120 }')
editor_h=$(awk -v w="$WIDTH" 'BEGIN { printf "%d", w * 830 / 1120 + 0.5 }')
top=$((Y + HEIGHT - editor_h))
read -r cx cy <<<"$(design_point 369 247)"
import -window root "$work/screen.png" || fail "screenshot failed"
[ -n "$shot_out" ] && cp "$work/screen.png" "${shot_out%.png}-playing.png"
# Down through the output meter's two bars, a third of the way along: the lit part is orange.
lit=
for dy in $(seq 36 2 64); do
    read -r mx my <<<"$(design_point 850 "$dy")"
    meter=$(pixel "$mx" "$my")
    read -r r g b <<<"$meter"
    if [ "$r" -gt 150 ] && [ "$r" -gt $((b + 60)) ]; then
        lit=$meter
        break
    fi
done
[ -n "$lit" ] || fail "nothing plays at the start: the output meter shows no level"
echo "the demo loop plays from the start: output meter $lit"
xdotool mousemove --sync "$cx" "$cy" click 1
for _ in $(seq 30); do
    [ -f "$work/zenity-asked" ] && break
    sleep 0.2
done
[ -f "$work/zenity-asked" ] || fail "with zenity installed, a click on the picture area did not ask it"
xdotool search --onlyvisible --name '^Choose an image$' >/dev/null 2>&1 && fail "JUCE's dialog opened although zenity is there"
sleep 2
import -window root "$work/screen.png" || fail "screenshot failed"
after=$(pixel "$cx" "$cy")
near "$after" 0xe0 0x20 0x20 12 || fail "the picture zenity chose did not arrive: $after"
echo "native dialog used where there is one: zenity asked ($(cat "$work/zenity-asked")), picture loaded"
kill -TERM "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
echo "PASS"

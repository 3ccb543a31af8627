#!/usr/bin/env bash
# Opens the LV2's editor in jalv's Qt and GTK front ends on a virtual display the size of a small laptop screen,
# where Qt opens the host window smaller than the editor asks for, and checks that the editor's window fills the
# window the host embeds it in: nothing cut off at the right or the bottom. Then it resizes the host window, and
# drags the editor's corner in and out, and checks again each time, and that the host's window followed the
# corner. Screenshots go to OUT_DIR as jalv-<front end>-<step>.png.
# Usage: lv2_editor_window_test.sh LV2_BUNDLE URI [OUT_DIR]
set -uo pipefail

bundle=${1:?LV2 bundle}
uri=${2:?plug-in URI}
out=${3:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in xvfb-run xdotool xwininfo import jalv.gtk3 jalv.qt5 jackd jack_wait timeout; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed (scripts/install-deps --tests)"
done
[ -f "$bundle/manifest.ttl" ] || fail "no LV2 bundle at $bundle"

if [ -z "${TESSARINE_IN_XVFB:-}" ]; then
    TESSARINE_IN_XVFB=1 exec timeout -k 5 250 xvfb-run -a -s "-screen 0 1280x800x24" "$(readlink -f "$0")" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-lv2-window.XXXXXX")
pids=()
cleanup() {
    [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A fixed name: JACK frees a dead server's slot in its registry only for a server of the same name, and runs
# killed before their server could leave would otherwise use up its eight slots for good.
export LV2_PATH=$(dirname "$(realpath "$bundle")") JACK_DEFAULT_SERVER="tessarine-window-test" JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -t 10000 -r -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
timeout 30 jack_wait -w -t 25 >/dev/null 2>&1 || fail "the dummy JACK server did not start"

# The editor's window is the most deeply nested in the host window's tree (suil embeds it in the host's
# widget); prints its id, "width height" of it and then of the window that holds it.
editor_and_parent() { # top-level window id
    xwininfo -tree -id "$1" | awk '
        /^ *0x[0-9a-f]+ / {
            geometry = ""
            for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+[+-]/) geometry = $i
            if (geometry == "") next
            split(geometry, part, /[x+-]/)
            ids[++count] = $1
            sizes[count] = part[1] " " part[2]
            depths[count] = match($0, /[^ ]/)
            if (depths[count] > depths[deepest]) deepest = count
        }
        END {
            for (j = deepest - 1; j >= 1 && depths[j] >= depths[deepest]; --j) {}
            if (deepest > 1 && j >= 1) print ids[deepest], sizes[deepest], sizes[j]
        }'
}

window_size() { # window id; prints "width height"
    xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'
}

# Presses the editor's bottom-right corner and drags it by dx dy in steps, as a hand would.
drag_corner() { # editor window id, dx, dy
    local x y w h
    read -r x y w h < <(xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')
    local cx=$((x + w - 5)) cy=$((y + h - 5))
    xdotool mousemove "$cx" "$cy"
    sleep 0.3
    xdotool mousedown 1
    for i in 1 2 3 4 5 6; do
        sleep 0.15
        xdotool mousemove $((cx + $2 * i / 6)) $((cy + $3 * i / 6))
    done
    sleep 0.3
    xdotool mouseup 1
}

# Paints in the editor as a user would: PAINT, a drag along the canvas's row 60, then Ctrl+Z. The editor's
# content is its 1120 x 830 design scaled to the window.
check_painting() { # editor window id, label
    local x y w h
    read -r x y w h < <(xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')
    at() { # design x y -> screen "x y"
        awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v dx="$1" -v dy="$2" \
            'BEGIN { printf "%d %d", x + dx * w / 1120, y + dy * h / 830 }'
    }
    cell() { # column row -> design "x y" of its centre (the canvas under the tool row)
        awk -v c="$1" -v r="$2" 'BEGIN { printf "%f %f", 26 + (c + 0.5) * 687 / 160, 162 + (r + 0.5) * 162 / 120 }'
    }
    # A cell may be little more than a pixel tall here (its edges blend) and the scan line crosses the canvas:
    # count the columns along the drag that show light within two pixels of row 60.
    white_columns() {
        import -window root "$work/paint.png"
        local count=0 column px py
        for column in 50 70 90 110 130; do
            read -r px py <<<"$(at $(cell "$column" 60))"
            [ "$(convert "$work/paint.png" -crop "1x5+$px+$((py - 2))" +repage -colorspace gray \
                -format '%[fx:maxima > 0.6 ? 1 : 0]' info:)" = 1 ] && count=$((count + 1))
        done
        echo "$count"
    }
    xdotool mousemove --sync $(at 608 117) click 1
    sleep 1
    xdotool mousemove --sync $(at $(cell 20 60)) mousedown 1
    for column in $(seq 30 10 140); do
        sleep 0.05
        xdotool mousemove --sync $(at $(cell "$column" 60))
    done
    xdotool mouseup 1
    sleep 1
    local painted undone
    painted=$(white_columns)
    [ -n "$out" ] && cp "$work/paint.png" "$out/jalv-$2-painted.png"
    [ "$painted" -ge 4 ] || fail "$2: after a drag across the canvas only $painted of 5 columns show it"
    xdotool key ctrl+z
    sleep 1
    undone=$(white_columns)
    [ "$undone" -le 1 ] || fail "$2: after Ctrl+Z $undone of 5 columns still show the stroke"
    echo "$2: a drag painted the canvas, Ctrl+Z undid it"
}

read -r opening_w opening_h <<<"$(awk 'BEGIN { f = (800 - 100) / 830; if (f > 1) f = 1
    printf "%d %d", int(1120 * f + 0.5), int(830 * f + 0.5) }')"

check_front_end() { # jalv binary, label
    local binary=$1 label=$2
    "$binary" -n "tessarine-$label" "$uri" >"$work/$label.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] || { cat "$work/$label.log"; fail "$label showed no window"; }
    local editor= before
    for step in opened resized corner-in corner-out; do
        before=$(window_size "$window")
        case $step in
            resized) xdotool windowsize "$window" 900 700 ;;
            corner-in) drag_corner "$editor" -200 -150 ;;
            corner-out) drag_corner "$editor" 150 100 ;;
        esac
        sleep 3 # the editor checks its host's window twice a second
        local sizes cw ch pw ph tw th bw bh
        sizes=$(editor_and_parent "$window")
        [ -n "$out" ] && import -window root "$out/jalv-$label-$step.png"
        read -r editor cw ch pw ph <<<"$sizes"
        read -r tw th <<<"$(window_size "$window")"
        read -r bw bh <<<"$before"
        echo "$label $step: editor window ${cw}x${ch} in a host window of ${pw}x${ph}; host's top-level ${bw}x${bh} -> ${tw}x${th}"
        [ -n "${cw:-}" ] || fail "$label: no embedded window found"
        [ "$cw" = "$pw" ] && [ "$ch" = "$ph" ] \
            || fail "$label $step: the editor's window ${cw}x${ch} does not fill the host's ${pw}x${ph}"
        # The host's window follows the corner, less whatever the editor's fixed ratio takes off one side.
        case $step in
            # Whatever the host adds or caps (jalv's Qt window: its menu bar, two thirds of the screen), the
            # editor opens at the size it asks for: the design scaled to the screen's height less 100.
            opened) [ "$cw" = "$opening_w" ] && [ "$ch" = "$opening_h" ] \
                || fail "$label opened the editor at ${cw}x${ch}, not the ${opening_w}x${opening_h} it asks for" ;;
            corner-in) [ "$tw" -le $((bw - 100)) ] && [ "$th" -le $((bh - 75)) ] \
                || fail "$label: dragging the corner in left the host's window at ${tw}x${th} (was ${bw}x${bh})" ;;
            corner-out) [ "$tw" -ge $((bw + 75)) ] && [ "$th" -ge $((bh + 50)) ] \
                || fail "$label: dragging the corner out left the host's window at ${tw}x${th} (was ${bw}x${bh})" ;;
        esac
    done
    check_painting "$editor" "$label"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

check_front_end jalv.qt5 qt5
check_front_end jalv.gtk3 gtk3
echo "PASS: the editor fills jalv's windows as opened, as resized and as its corner is dragged, and paints"

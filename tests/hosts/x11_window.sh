# Shared by the real-window tests: reading the screen and finding the editor in the Standalone's window.
# Source it after X, Y, WIDTH, HEIGHT of the window are known (xdotool getwindowgeometry --shell) and
# $work holds the latest screenshot as screen.png.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pixel() { # x y [image] -> "r g b"
    local image=${3:-$work/screen.png}
    convert "$image" -format '%[fx:int(255*p{'"$1"','"$2"'}.r)] %[fx:int(255*p{'"$1"','"$2"'}.g)] %[fx:int(255*p{'"$1"','"$2"'}.b)]' info:
}

near() { # "r g b" r g b tolerance
    read -r r g b <<<"$1"
    local dr=$((r - $2)) dg=$((g - $3)) db=$((b - $4))
    [ ${dr#-} -le "$5" ] && [ ${dg#-} -le "$5" ] && [ ${db#-} -le "$5" ]
}

# The editor's content is scaled by s = w / 1120 of the editor's own size; the editor is at the bottom of
# the window (the app may show a notice bar above it), as wide as it.
locate_editor() {
    scale=$(awk -v w="$WIDTH" 'BEGIN { printf "%.6f", w / 1120 }')
    editor_h=$(awk -v w="$WIDTH" 'BEGIN { printf "%d", w * 830 / 1120 + 0.5 }')
    top=$((Y + HEIGHT - editor_h))
}

design_point() { # dx dy -> "x y" on screen
    awk -v x="$X" -v y="$top" -v dx="$1" -v dy="$2" -v s="$scale" 'BEGIN { printf "%d %d", x + dx * s, y + dy * s }'
}

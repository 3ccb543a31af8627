#!/usr/bin/env bash
# The Windows command line under Wine and the Linux one, given the same input, must agree:
#   mask      the masks of one picture as PNG, JPEG and GIF are byte for byte the same;
#   render    the audio for a test signal and a picture differs by less than -100 dB of its peak;
#   snapshot  the editor's panels are drawn in the same colours;
#   formats   the Windows one writes 16- and 24-bit WAV and AIFF as the Linux one does, renders a batch, and
#             refuses FLAC output, which its libsndfile cannot write, saying so.
#   looks     the looks folder is under %APPDATA%, and a factory look gives the same grid as on Linux.
# usage: cli_matches_linux.sh WINDOWS-CLI LINUX-CLI PICTURE mask|render|snapshot|formats|looks WORK-DIR
set -euo pipefail
win_cli=$1 linux_cli=$2 picture=$3 check=$4 work=$5

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -x "$linux_cli" ] || fail "no Linux reference at $linux_cli (build it with scripts/build first)"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# Both run in the work folder with relative paths, so Wine needs no drive letters.
run_win() {
    wine "$win_cli" "$@" || fail "tessarine.exe $* failed"
}
run_linux() {
    "$linux_cli" "$@" || fail "tessarine $* failed"
}

case "$check" in
mask)
    convert "$picture" pic.png
    convert "$picture" -quality 90 pic.jpg
    convert "$picture" -colors 200 pic.gif
    for p in pic.png pic.jpg pic.gif; do
        for look in "treatment=Raw" "treatment=Half distortion=Glitch"; do
            sets=()
            for s in $look; do sets+=(--set "$s"); done
            run_win mask --image "$p" "${sets[@]}" --out win.pfm
            run_linux mask --image "$p" "${sets[@]}" --out linux.pfm
            [ "$(stat -c %s linux.pfm)" -gt 1000 ] || fail "the Linux mask of $p is empty"
            cmp win.pfm linux.pfm || fail "the masks of $p with $look differ"
            echo "mask of $p with $look: identical ($(stat -c %s win.pfm) bytes)"
        done
    done
    ;;
render)
    cp "$picture" pic.png
    # A sine on the left, pink noise on the right, 24-bit: the same file goes into both.
    sox -n -r 48000 -b 24 -c 2 in.wav synth 3 sine 220 pinknoise vol 0.5
    sets=(--set fx_drive_on=on --set fx_delay_on=on --set fx_reverb_on=on --set fx_eq2_gain=6
        --set treatment=Dither --set scan_dir=Ping-Pong)
    run_win render --in in.wav --out win.wav --image pic.png "${sets[@]}" --bpm 100
    run_linux render --in in.wav --out linux.wav --image pic.png "${sets[@]}" --bpm 100
    [ "$(soxi -s win.wav)" = "$(soxi -s linux.wav)" ] || fail "the outputs differ in length"
    peak=$(sox linux.wav -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
    diff=$(sox -m -v 1 linux.wav -v -1 win.wav -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
    echo "output peak $peak dBFS, peak of the difference $diff dBFS"
    awk -v p="$peak" 'BEGIN { exit !(p > -40) }' || fail "the output is too quiet to compare: $peak dBFS"
    if [ "$diff" != "-inf" ]; then
        rel=$(awk -v d="$diff" -v p="$peak" 'BEGIN { printf "%.1f", d - p }')
        echo "difference: $rel dB relative to the output's peak"
        awk -v r="$rel" 'BEGIN { exit !(r < -100) }' || fail "the outputs differ by $rel dB"
    else
        echo "difference: none (the outputs are identical)"
    fi
    ;;
snapshot)
    run_win snapshot --out win.png --image "$picture" --size 1120x830
    run_linux snapshot --out linux.png --image "$picture" --size 1120x830
    [ "$(identify -format %wx%h win.png)" = "$(identify -format %wx%h linux.png)" ] ||
        fail "sizes differ: $(identify -format %wx%h win.png) and $(identify -format %wx%h linux.png)"
    pixel() { # file x y -> "r g b"
        convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)] %[fx:int(255*p{'"$2"','"$3"'}.g)] %[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
    }
    # Points inside each panel, clear of text and controls, and the gap between the panels.
    for point in "22 51" "22 262" "22 534" "22 729" "743 173" "743 333" "743 493" "743 697" "734 400"; do
        read -r x y <<<"$point"
        w=$(pixel win.png "$x" "$y")
        l=$(pixel linux.png "$x" "$y")
        [ "$w" = "$l" ] || fail "at $x,$y Windows draws $w, Linux $l"
        echo "at $x,$y both draw $w"
    done
    [ "$(pixel linux.png 22 51)" != "$(pixel linux.png 734 400)" ] || fail "panel and gap look the same"
    differing=$(compare -metric AE -fuzz 8% win.png linux.png null: 2>&1 || true)
    echo "pixels differing by more than 8%: $differing of $(identify -format '%[fx:w*h]' linux.png)"
    ;;
formats)
    sox -n -r 44100 -b 24 -c 2 in.wav synth 1 sine 330 vol 0.5
    cp in.wav second.wav
    for out in pcm16.wav pcm24.aiff; do
        bits=${out//[!0-9]/}
        run_win render --in in.wav --out "win-$out" --bits "$bits" --tail 0.5
        run_linux render --in in.wav --out "linux-$out" --bits "$bits" --tail 0.5
        for f in "win-$out" "linux-$out"; do
            [ "$(soxi -b "$f")" = "$bits" ] || fail "$f is not $bits-bit: $(soxi "$f")"
        done
        [ "$(soxi -t "win-$out")" = "$(soxi -t "linux-$out")" ] || fail "win-$out and linux-$out differ in type"
        [ "$(soxi -s "win-$out")" = "$(soxi -s "linux-$out")" ] || fail "win-$out and linux-$out differ in length"
        echo "$out: $(soxi -t "win-$out"), $bits bits, $(soxi -s "win-$out") samples from both"
    done
    mkdir batch
    run_win render --in in.wav --in second.wav --out-dir batch --format aiff --jobs 2
    [ -s batch/in.aiff ] && [ -s batch/second.aiff ] || fail "the batch did not write both files: $(ls batch)"
    cmp batch/in.aiff batch/second.aiff || fail "the same input rendered differently in one batch"
    code=0
    wine "$win_cli" render --in in.wav --out out.flac >flac.txt 2>&1 || code=$?
    [ "$code" = 2 ] || fail "asked for FLAC, tessarine.exe exited with $code: $(cat flac.txt)"
    grep -q "this build cannot write .flac files" flac.txt || fail "the FLAC refusal does not say why: $(cat flac.txt)"
    [ ! -e out.flac ] || fail "the refused FLAC output exists"
    echo "FLAC refused: $(tr -d '\r' <flac.txt)"
    ;;
looks)
    listing=$(wine "$win_cli" looks --json | tr -d '\r')
    # Wine now and then ends a client that starts while the last one's server is going away, before it prints
    # anything and with no message; the command itself is what the other checks show working.
    [ -n "$listing" ] || { sleep 3; listing=$(wine "$win_cli" looks --json | tr -d '\r'); }
    folder=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["userFolder"])' <<<"$listing")
    echo "looks folder: $folder"
    [[ "$folder" == *"\\AppData\\Roaming\\Tessarine\\Looks" ]] || fail "the looks folder is not under %APPDATA%: $folder"
    for look in "Rain" "Texture/Crushed Steps"; do
        run_win grid --look "$look" --out win.pfm
        run_linux grid --look "$look" --out linux.pfm
        cmp win.pfm linux.pfm || fail "the grids of $look differ"
        echo "grid of $look: identical"
    done
    ;;
*) fail "unknown check $check" ;;
esac

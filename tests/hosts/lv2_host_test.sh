#!/usr/bin/env bash
# Loads the built LV2 bundle in hosts we did not write: lilv's lv2info inspects it, jalv runs it inside a
# private dummy JACK server, and jack_rec records what goes in and what comes out.
# Usage: lv2_host_test.sh BUNDLE_DIR PLUGIN_URI CLI
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plugin URI}
cli=${3:?the tessarine command line, which writes the state of the second run}

rate=48000
period=512
# Without a picture the plug-in is a pure delay: the spectral stage plus the limiter's look-ahead (1 ms).
expected_latency=$((2048 + rate / 1000))

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in lv2info jalv jackd jack_wait jack_lsp jack_connect jack_rec jack_metro jack_simple_client jack_midiseq sox timeout awk python3; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed (scripts/install-deps installs lilv-utils, jalv, jackd2, sox)"
done
[ -f "$bundle/manifest.ttl" ] || fail "no LV2 bundle at $bundle (build the Tessarine_LV2 target)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-lv2.XXXXXX")
# Every background process runs under `timeout -k`, so it ends by itself even if this script is killed, and a
# client that hangs in its own signal handler (jack_metro and jack_simple_client can) is killed shortly after.
server_pid=
client_pids=()
cleanup() {
    exec 3>&- # jalv quits at end of input
    if [ ${#client_pids[@]} -gt 0 ]; then
        kill "${client_pids[@]}" 2>/dev/null
        wait "${client_pids[@]}" 2>/dev/null
    fi
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM

show_logs() {
    local log
    for log in "$@"; do
        [ -s "$work/$log" ] && { echo "--- $log (last lines) ---" >&2; tail -n 30 "$work/$log" >&2; }
    done
}

# Polls a condition for up to $1 seconds; no result depends on how long it took.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

export LV2_PATH
LV2_PATH=$(cd "$bundle/.." && pwd)

# --- lilv's view of the bundle ---------------------------------------------------------------------
grep -qF "<$uri>" "$bundle/manifest.ttl" || fail "manifest.ttl does not name <$uri>"

timeout 60 lv2info "$uri" >"$work/lv2info.txt" 2>"$work/lv2info.err" || {
    show_logs lv2info.txt lv2info.err
    fail "lv2info could not describe $uri"
}
grep -qE '^\s*Name:\s+Tessarine$' "$work/lv2info.txt" || { show_logs lv2info.txt; fail "lv2info shows no plug-in named Tessarine"; }
grep -qE "^\s*Bundle:\s+file://$(cd "$bundle" && pwd)/?$" "$work/lv2info.txt" \
    || { show_logs lv2info.txt; fail "lv2info found the plug-in in another bundle than $bundle"; }
grep -qE '^\s*Has latency:\s+yes' "$work/lv2info.txt" || { show_logs lv2info.txt; fail "the plug-in reports no latency port"; }
awk '/^[[:space:]]*Presets:/ { p = 1; next } p && /^[[:space:]]*$/ { p = 0 } p && /^[[:space:]]*Default[[:space:]]*$/ { found = 1 } END { exit !found }' \
    "$work/lv2info.txt" || { show_logs lv2info.txt; fail "lv2info lists no preset named Default"; }

# Each port block lists its types on the lines after "Port N:"; count audio ports by direction.
read -r audio_in audio_out < <(awk '
    function flush() { if (audio) { if (input) ins++; if (output) outs++ } audio = input = output = 0 }
    /^[[:space:]]*Port [0-9]+:/ { flush(); inport = 1; next }
    inport && /lv2core#AudioPort/  { audio = 1 }
    inport && /lv2core#InputPort/  { input = 1 }
    inport && /lv2core#OutputPort/ { output = 1 }
    END { flush(); print ins + 0, outs + 0 }' "$work/lv2info.txt")
[ "$audio_in" -eq 2 ] && [ "$audio_out" -eq 2 ] \
    || { show_logs lv2info.txt; fail "expected 2 audio inputs and 2 audio outputs, lv2info lists $audio_in and $audio_out"; }
echo "lv2info: Tessarine with $audio_in audio inputs, $audio_out audio outputs, latency port, preset Default"

# --- jalv inside a private JACK server ------------------------------------------------------------
# A fixed name: JACK frees a dead server's slot in its registry only for a server of the same name, and runs
# killed before their server could leave would otherwise use up its eight slots for good.
server="tessarine-lv2-test"
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

# Synchronous mode makes every cycle wait for the whole graph, so a busy machine slows the dummy clock
# instead of dropping blocks, and the recording stays sample-aligned.
timeout -k 5 170 jackd -n "$server" -S -t 10000 -r -d dummy -r "$rate" -p "$period" >"$work/jackd.log" 2>&1 &
server_pid=$!
timeout 30 jack_wait -w -t 25 >/dev/null 2>&1 || { show_logs jackd.log; fail "the dummy JACK server did not start"; }

ports_exist() {
    local listing port
    listing=$(timeout 10 jack_lsp 2>/dev/null) || return 1
    for port in "$@"; do
        grep -qxF "$port" <<<"$listing" || return 1
    done
}

# jalv's console reads commands from stdin and quits at end of input; a FIFO that we hold open keeps it running.
mkfifo "$work/jalv.in"
exec 3<>"$work/jalv.in"
timeout -k 3 160 jalv -x -n tessarine "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
client_pids+=($jalv_pid)
plugin_ports=(tessarine:audio_in_1 tessarine:audio_in_2 tessarine:audio_out_1 tessarine:audio_out_2)
wait_for 60 ports_exist "${plugin_ports[@]}" || {
    show_logs jalv.log jackd.log
    kill -0 "$jalv_pid" 2>/dev/null && fail "jalv runs but did not register ${plugin_ports[*]}"
    fail "jalv could not run the plug-in"
}

# jalv hands the plug-in's latency port to JACK; until something is connected, the output port shows just that.
reported_latency() {
    timeout 10 jack_lsp -l tessarine:audio_out_1 2>/dev/null \
        | awk '/playback latency/ { print $6; exit }'
}
latency_arrived() { test "$(reported_latency)" = "$expected_latency"; }
wait_for 30 latency_arrived \
    || { show_logs jalv.log; fail "JACK got latency '$(reported_latency)' from jalv, expected $expected_latency"; }
echo "jalv: plug-in running, latency $expected_latency samples reported to JACK"

# Left: 900 ms of 1 kHz once a second, so the delay can be found without ambiguity.
# Right: a steady 720 Hz sine from jack_simple_client's second output (the first is 240 Hz).
timeout -k 3 150 jack_metro -n tessarine-metro -b 60 -f 1000 -A 0.5 -D 900 >"$work/metro.log" 2>&1 &
client_pids+=($!)
timeout -k 3 150 jack_simple_client tessarine-sine >"$work/sine.log" 2>&1 &
client_pids+=($!)
wait_for 30 ports_exist tessarine-metro:60_bpm tessarine-sine:output2 \
    || { show_logs metro.log sine.log jackd.log; fail "the test-signal clients did not start"; }
timeout 10 jack_connect tessarine-metro:60_bpm tessarine:audio_in_1 \
    && timeout 10 jack_connect tessarine-sine:output2 tessarine:audio_in_2 \
    || fail "could not connect the test signals to the plug-in"

# Notes into the plug-in's MIDI input all through the recording: two a second from a looping sequence. With no
# picture they change nothing, so the output must still be the delayed input.
timeout -k 3 150 jack_midiseq tessarine-notes 24000 0 60 6000 12000 67 6000 >"$work/notes.log" 2>&1 &
client_pids+=($!)
wait_for 30 ports_exist tessarine-notes:out tessarine:in \
    || { show_logs notes.log jalv.log; fail "no MIDI input port tessarine:in, or the note sequencer did not start"; }
timeout 10 jack_connect tessarine-notes:out tessarine:in || fail "could not connect notes to the plug-in's MIDI input"
timeout 10 jack_lsp -t tessarine:in | grep -q "midi" || fail "tessarine:in is not a MIDI port"
echo "jalv: notes connected to the plug-in's MIDI input"

# One recording holds both inputs and both outputs, taken in the same JACK cycles.
seconds=4
recording="$work/recording.wav"
(cd "$work" && timeout 60 jack_rec -f "$recording" -d "$seconds" -b 32 \
    tessarine-metro:60_bpm tessarine-sine:output2 tessarine:audio_out_1 tessarine:audio_out_2) >"$work/rec.log" 2>&1 \
    || { show_logs rec.log jackd.log jalv.log; fail "jack_rec failed"; }
frames=$(sox --i -s "$recording" 2>/dev/null) || fail "jack_rec wrote no readable file"
[ "$(sox --i -c "$recording")" -eq 4 ] || fail "the recording does not have 4 channels"

# Compare whole seconds of input with the same span of output, shifted by the latency.
start=$((rate / 10))
length=$((frames - start - expected_latency))
length=$((length - length % rate))
[ "$length" -ge "$rate" ] || fail "the recording is too short ($frames frames)"

stat_of() { # channel first-frame -> sox stat output
    sox "$recording" -n remix "$1" trim "${2}s" "${length}s" stat 2>&1
}
field() { # text name -> value
    awk -F: -v name="$2" '$1 ~ "^" name { gsub(/ /, "", $2); print $2; exit }' <<<"$1"
}

failures=0
for pair in "1 3 left" "2 4 right"; do
    read -r in_ch out_ch side <<<"$pair"
    in_stat=$(stat_of "$in_ch" "$start")
    out_stat=$(stat_of "$out_ch" $((start + expected_latency)))
    in_rms=$(field "$in_stat" "RMS +amplitude")
    out_rms=$(field "$out_stat" "RMS +amplitude")
    in_freq=$(field "$in_stat" "Rough +frequency")
    out_freq=$(field "$out_stat" "Rough +frequency")
    residual_rms=$(sox -M "|sox $recording -p remix $in_ch trim ${start}s ${length}s" \
        "|sox $recording -p remix $out_ch trim $((start + expected_latency))s ${length}s" \
        -n remix -m 1v1,2v-1 stat 2>&1 | awk -F: '$1 ~ /^RMS +amplitude/ { gsub(/ /, "", $2); print $2; exit }')

    verdict=$(awk -v i="$in_rms" -v o="$out_rms" -v fi="$in_freq" -v fo="$out_freq" -v r="$residual_rms" '
        function db(x) { return 20 * log(x) / log(10) }
        BEGIN {
            if (i == "" || o == "" || r == "") { print "FAIL could not measure the recording"; exit }
            if (i < 0.01) { printf "FAIL the input is nearly silent (RMS %s)\n", i; exit }
            if (o < 0.01) { printf "FAIL the output is silent (RMS %s)\n", o; exit }
            gain = db(o / i)
            if (gain > 0.5 || gain < -0.5) { printf "FAIL output level differs from input by %.2f dB\n", gain; exit }
            if (fi <= 0 || fo < fi * 0.98 || fo > fi * 1.02) { printf "FAIL input at %s Hz came out at %s Hz\n", fi, fo; exit }
            rel = r > 0 ? db(r / i) : -999
            if (rel > -60) { printf "FAIL output minus delayed input is only %.1f dB below the input\n", rel; exit }
            printf "ok level %+.3f dB, %s Hz in / %s Hz out, residual %.1f dB\n", gain, fi, fo, rel
        }')
    echo "$side: $verdict (delay $expected_latency samples)"
    [[ $verdict == ok* ]] || failures=$((failures + 1))
done

if [ "$failures" -ne 0 ]; then
    show_logs jalv.log jackd.log rec.log
    fail "$failures channel(s) did not come out as the delayed input"
fi

# A project saved with Resolution at Ultra: jalv restores the state into a second instance, whose latency port
# follows and reaches JACK. (jalv's console sets only ports, not the plug-in's parameters, so a state is how
# this host changes the choice.)
ultra_latency=$((8192 + rate / 1000))
state_dir="$work/ultra-state"
mkdir -p "$state_dir"
"$cli" state save --set resolution=Ultra --out "$work/ultra.tss" || fail "the command line could not save a state"
# JUCE's own base64 (MemoryBlock::toBase64Encoding): the size, a dot, then 6 bits a character, low first.
encoded=$(python3 - "$work/ultra.tss" <<'ENCODE'
import sys
data = open(sys.argv[1], "rb").read()
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
chars = []
for i in range(0, len(data), 3):
    v = int.from_bytes(data[i:i + 3], "little")
    chars += [table[(v >> shift) & 63] for shift in (0, 6, 12, 18)]
print(f"{len(data)}.{''.join(chars[:(len(data) * 8 + 5) // 6])}")
ENCODE
)
cat >"$state_dir/manifest.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <state.ttl> .
TTL
cat >"$state_dir/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ; lv2:appliesTo <$uri> ; state:state [ <$uri:StateString> "$encoded" ] .
TTL
timeout -k 3 60 jalv -x -n tessarine-ultra -l "$state_dir" "$uri" <"$work/jalv.in" >"$work/jalv-ultra.log" 2>&1 &
client_pids+=($!)
ultra_latency_reported() {
    timeout 10 jack_lsp -l tessarine-ultra:audio_out_1 2>/dev/null | awk '/playback latency/ { print $6; exit }'
}
ultra_latency_arrived() { test "$(ultra_latency_reported)" = "$ultra_latency"; }
wait_for 30 ultra_latency_arrived \
    || { show_logs jalv-ultra.log; fail "a state at Ultra gave JACK latency '$(ultra_latency_reported)', expected $ultra_latency"; }
echo "jalv: a state with Resolution Ultra restored, latency $ultra_latency samples reported to JACK"
echo "PASS: jalv ran $uri as a pure delay of $expected_latency samples, and at Ultra reported $ultra_latency"

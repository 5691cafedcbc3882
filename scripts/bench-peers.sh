#!/usr/bin/env bash
# Renders two workloads offline with the engine (qlpatch), Pd and scsynth, and prints each
# renderer's median real-time factor (audio seconds per second) and the ratios. The saws: 64
# naive saws, summed, one low-pass at 2 kHz, Q 0.707, to stereo, also rendered by a plain C++
# loop, the bound: the best single-threaded vectorised loop for the workload, without an
# engine. The chords: a 16-voice instrument (a saw, an envelope and a low-pass a voice) playing a
# four-note chord every half second, each note held a second, in Pd as clones of a voice
# abstraction and in scsynth as a synth per note; and the same instrument idle, without a note.
# SECONDS (default 60) at 44100 Hz; bench/peers/workload.py writes every file and says more. Runs
# are interleaved (each renderer of each workload in turn) for ROUNDS rounds (default 5), so a
# change in the machine's load falls on all of them. Times are of whole processes, start-up
# included. Pd runs with -nrt: run as root it otherwise takes real-time
# priority, and on a busy machine its wall time would measure the scheduler rather than the work. Installs Pd and scsynth from Debian when they are missing
# (they are only needed here, not by the build or the tests). Exits non-zero when a renderer
# fails, not when the goal is missed: machines differ.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
SECONDS_OF_AUDIO=${SECONDS_OF_AUDIO:-60}
ROUNDS=${ROUNDS:-5}

missing=()
command -v pd >/dev/null || missing+=(puredata-core)
command -v scsynth >/dev/null || missing+=(supercollider-server)
if ((${#missing[@]})); then
    echo "bench-peers: installing ${missing[*]}"
    SUDO=""
    [[ $(id -u) -eq 0 ]] || SUDO=sudo
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
for exe in "$BUILD/qlpatch" "$BUILD/bench/bench_peers_loop"; do
    [[ -x $exe ]] || { echo "bench-peers: $exe is missing (build the tree first)" >&2; exit 1; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 bench/peers/workload.py "$out" "$SECONDS_OF_AUDIO"

run_ours() { "$BUILD/qlpatch" -o "$out/ours.wav" "$out/saws.patch"; }
run_pd() { pd -nrt -nogui -nosound -batch "$out/saws.pd"; }
run_scsynth() { SC_SYNTHDEF_PATH="$out" scsynth -N "$out/saws.osc" _ "$out/sc.wav" 44100 WAV int16 -o 2; }
run_loop() { "$BUILD/bench/bench_peers_loop" "$SECONDS_OF_AUDIO" "$out/loop.raw"; }
RENDERERS=(ours pd scsynth loop)
# The chords and the idle instrument: NAME-ours, NAME-pd, NAME-scsynth.
for work in chords idle; do
    eval "run_$work-ours() { \"\$BUILD/qlpatch\" -o \"\$out/ours-$work.wav\" \"\$out/$work.patch\"; }"
    eval "run_$work-pd() { pd -nrt -nogui -nosound -batch \"\$out/$work.pd\"; }"
    eval "run_$work-scsynth() { SC_SYNTHDEF_PATH=\"\$out\" scsynth -N \"\$out/$work.osc\" _ \"\$out/sc-$work.wav\" 44100 WAV int16 -o 2; }"
done
run_empty-ours() { "$BUILD/qlpatch" -o "$out/ours-empty.wav" "$out/empty.patch"; }
INSTRUMENTS=(chords-ours chords-pd chords-scsynth idle-ours idle-pd idle-scsynth empty-ours)

# timed NAME: runs one renderer, appends "wall-seconds cpu-seconds" to $out/NAME.times.
timed() {
    local TIMEFORMAT='%R %U %S'
    if ! { time "run_$1" >"$out/$1.log" 2>&1; } 2>"$out/time"; then
        echo "bench-peers: $1 failed:" >&2
        cat "$out/$1.log" >&2
        exit 1
    fi
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$out/time" >>"$out/$1.times"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= ROUNDS; ++round)); do
    for name in "${RENDERERS[@]}" "${INSTRUMENTS[@]}"; do timed "$name"; done
done

# The outputs must hold the workload: a render that is silent or short measured nothing. Frames
# are counted from the file's size, not its header: Pd may quit before its writer thread has
# rewritten the header's sizes.
python3 - "$out" "$SECONDS_OF_AUDIO" <<'PY'
import math, os, struct, sys
out, seconds = sys.argv[1], float(sys.argv[2])
sounding = ["ours.wav", "pd.wav", "sc.wav", "ours-chords.wav", "pd-chords.wav", "sc-chords.wav"]
for name in sounding + ["ours-idle.wav", "sc-idle.wav", "ours-empty.wav"]:  # Pd's idle run writes none
    path = f"{out}/{name}"
    frames = (os.path.getsize(path) - 44) // 4  # 16-bit stereo after a 44-byte header
    with open(path, "rb") as f:
        f.seek(44)
        data = f.read(4 * 44100)
    samples = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])
    rms = math.sqrt(sum(x * x for x in samples) / max(1, len(samples))) / 32768
    # Pd's writer thread lags the batch scheduler and is cut off at the quit: a run that computed
    # every block (its quit comes from a timer of SECONDS on the same clock) may leave a few
    # percent of the file unwritten.
    whole = 0.9 if name.startswith("pd") else 0.99
    if frames < whole * seconds * 44100 or (name in sounding) != (rms >= 0.005):
        sys.exit(f"bench-peers: {name} rendered {frames} frames at RMS {rms:.4f}")
PY

# median NAME COLUMN (1 wall, 2 cpu); rtf NAME COLUMN: audio seconds per median second.
median() { cut -d' ' -f"$2" "$out/$1.times" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rtf() { awk -v a="$SECONDS_OF_AUDIO" -v w="$(median "$1" "$2")" 'BEGIN { printf("%.1f", (w > 0) ? a / w : 0) }'; }
ratio() { awk -v r="$1" -v p="$2" 'BEGIN { printf("%.2f", (p > 0) ? r / p : 0) }'; }

echo
echo "Workload: 64 saws, one low-pass, stereo, ${SECONDS_OF_AUDIO} s at 44100 Hz; median of $ROUNDS interleaved runs"
echo "(load average before the runs: $load_before, at the end: $(cut -d' ' -f1-3 /proc/loadavg);"
echo " the CPU columns count user + system time)"
printf '%-9s %9s %12s %7s %9s %12s %7s\n' renderer "wall s" "real-time x" "vs Pd" "CPU s" "real-time x" "vs Pd"
for name in "${RENDERERS[@]}"; do
    printf '%-9s %9s %12s %7s %9s %12s %7s\n' "$name" \
        "$(median "$name" 1)" "$(rtf "$name" 1)" "$(ratio "$(rtf "$name" 1)" "$(rtf pd 1)")" \
        "$(median "$name" 2)" "$(rtf "$name" 2)" "$(ratio "$(rtf "$name" 2)" "$(rtf pd 2)")"
done
for column in 1 2; do
    awk -v what="$([[ $column == 1 ]] && echo wall || echo CPU)" -v o="$(rtf ours $column)" \
        -v p="$(rtf pd $column)" -v l="$(rtf loop $column)" 'BEGIN {
        printf "goal (%s): ours >= 2 x Pd: %.2f x, %s; ours >= the plain loop: %.0f %% of it, %s\n", what,
            (p > 0) ? o / p : 0, (o >= 2 * p) ? "ok" : "MISSED", (l > 0) ? 100 * o / l : 0, (o >= l) ? "ok" : "MISSED" }'
done

echo
echo "Workload: a 16-voice instrument (saw, envelope, low-pass a voice), a four-note chord every 0.5 s,"
echo "each note held 1 s, ${SECONDS_OF_AUDIO} s at 44100 Hz; idle: the same instrument without a note"
printf '%-15s %9s %9s %12s %9s\n' renderer "wall s" "CPU s" "real-time x" "ours vs"
for name in "${INSTRUMENTS[@]}"; do
    printf '%-15s %9s %9s %12s %9s\n' "$name" "$(median "$name" 1)" "$(median "$name" 2)" "$(rtf "$name" 2)" \
        "$(ratio "$(rtf "${name%%-*}-ours" 2)" "$(rtf "$name" 2)")"
done
for peer in pd scsynth; do
    awk -v peer="$peer" -v o="$(rtf chords-ours 2)" -v p="$(rtf "chords-$peer" 2)" 'BEGIN {
        printf "goal (CPU, chords): ours >= 2 x %s: %.2f x, %s\n", peer, (p > 0) ? o / p : 0, (o >= 2 * p) ? "ok" : "MISSED" }'
done
# 16 idle voices: the idle run less an empty graph's (start-up and writing the file).
echo "16 idle voices cost $(awk -v i="$(median idle-ours 2)" -v e="$(median empty-ours 2)" 'BEGIN { printf "%.3f", i - e }') s" \
    "of CPU over ${SECONDS_OF_AUDIO} s beyond an empty graph's $(median empty-ours 2) s"

# The medians, kept for the picture `make bench` draws (scripts/bench-chart.sh).
{
    for name in "${RENDERERS[@]}" "${INSTRUMENTS[@]}"; do echo "$name $(rtf "$name" 1) $(rtf "$name" 2)"; done
    echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$BUILD/bench-peers.txt"

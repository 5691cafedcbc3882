#!/usr/bin/env bash
# Runs the benchmarks of a build tree (default: build) and prints a summary against the targets.
# Each suite is a pair of functions, run_NAME (runs its benchmark executable, writing JSON to
# $out/NAME.json) and summarise_NAME (prints its lines from that JSON); to add a suite, write
# both and add NAME to SUITES. Exits non-zero when a benchmark is missing or fails to run, not
# when a target is missed: targets are reported, machines differ.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
# BENCH_SUITES="capture" runs some suites only.
read -ra SUITES <<<"${BENCH_SUITES:-audio demo capture}"

command -v jq >/dev/null || { echo "bench: jq is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# bench_json SUITE EXECUTABLE [ARGS...]: runs one benchmark executable with console and JSON output.
bench_json() {
  local suite=$1 exe=$2
  shift 2
  if [[ ! -x "$exe" ]]; then
    echo "bench: $exe is missing (is libbenchmark-dev installed and the tree built?)" >&2
    exit 1
  fi
  "$exe" --benchmark_out="$out/$suite.json" --benchmark_out_format=json "$@"
}

# field SUITE BENCHMARK-NAME-PREFIX JQ-EXPRESSION: one value of the first matching benchmark.
field() {
  jq -r --arg name "$2" "[.benchmarks[] | select(.name | startswith(\$name))][0] | $3" "$out/$1.json"
}

# verdict VALUE LIMIT: "ok" when VALUE <= LIMIT, else "MISSED".
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "ok" : "MISSED" }'; }

# The soundtrack's score rendered by qlpatch, as `make music` renders it (float WAV), three
# times: the CPU time (user + system) of each whole run, start-up included.
score=music/drefin_orange_guy.patch
score_seconds=$(awk 'BEGIN { printf "%.4f", 230 * 60 / 110 }') # its length, 230 beats at 110 BPM
run_audio() {
  bench_json audio "$BUILD/bench/bench_audio"
  [[ -x "$BUILD/qlpatch" ]] || { echo "bench: $BUILD/qlpatch is missing" >&2; exit 1; }
  local round TIMEFORMAT='%U %S'
  for round in 1 2 3; do
    { time "$BUILD/qlpatch" -float -o "$out/score.wav" "$score" >/dev/null; } 2>&1 |
      awk '{ print $1 + $2 }' >>"$out/score.times"
  done
}

summarise_audio() {
  local block_ns second_cpu_ms core_pct ours oggdec ratio wall_ratio
  # Times are in each benchmark's own unit: ns for the block, us for the second of audio.
  block_ns=$(field audio BM_PlayerFollowerDacBlock .cpu_time)
  second_cpu_ms=$(field audio BM_DemoGraphSecondOfAudio '.cpu_time / 1000')
  core_pct=$(awk -v ms="$second_cpu_ms" 'BEGIN { printf "%.3f", ms / 10 }')
  ours=$(field audio BM_DecodeMusicVsOggdec .ours_cpu_s)
  oggdec=$(field audio BM_DecodeMusicVsOggdec .oggdec_cpu_s)
  ratio=$(field audio BM_DecodeMusicVsOggdec .cpu_ratio)
  wall_ratio=$(field audio BM_DecodeMusicVsOggdec .wall_ratio)
  printf '  %-44s %10.0f ns CPU (block period 1451 us)\n' "player -> follower -> DAC, one block" "$block_ns"
  printf '  %-44s %10s %% of one core   [target <= 0.1 %%]  %s\n' \
    "demo graph, one second of audio" "$core_pct" "$(verdict "$core_pct" 0.1)"
  local score_cpu score_rate
  score_cpu=$(median $(cat "$out/score.times"))
  score_rate=$(awk -v a="$score_seconds" -v c="$score_cpu" 'BEGIN { printf "%.1f", a / c }')
  printf '  %-44s %10s x real time (%.2f s of CPU for %.1f s, median of 3)   [target >= 100 x]  %s\n' \
    "the soundtrack's score rendered by qlpatch" "$score_rate" "$score_cpu" "$score_seconds" \
    "$(awk -v r="$score_rate" 'BEGIN { print (r >= 100) ? "ok" : "MISSED" }')"
  printf '  %-44s %10.3f x oggdec (CPU %.3f s vs %.3f s; wall %.3f x)   [target <= 1.05 x]  %s\n' \
    "decoding 125 s of stereo music" "$ratio" "$ours" "$oggdec" "$wall_ratio" "$(verdict "$ratio" 1.05)"
  # The module library: one block of each source and of the biquad, as run in a graph.
  local name ns
  for name in Sine SinePerSampleFreq Saw Square ModeOscFourModes LFO WhiteNoise PinkNoise LP12; do
    ns=$(field audio "BM_${name}Block" .cpu_time)
    printf '  %-44s %10.0f ns CPU a block (%.3f %% of one core)\n' "$name" "$ns" \
      "$(awk -v ns="$ns" 'BEGIN { print ns / 1451000 * 100 }')"
  done
}

# The demo's frames need an X server: the display if there is one, else a virtual one.
run_demo() {
  if [[ -n "${DISPLAY:-}" ]]; then
    SDL_VIDEODRIVER=x11 bench_json demo "$BUILD/bench/bench_demo"
  else
    local exe="$BUILD/bench/bench_demo"
    [[ -x "$exe" ]] || { echo "bench: $exe is missing" >&2; exit 1; }
    xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
      "$exe" --benchmark_out="$out/demo.json" --benchmark_out_format=json
  fi
}

summarise_demo() {
  local post effect ratio name
  post=$(field demo BM_PostProcessingOnly .real_time)
  printf '  %-44s %10.1f ms a frame (%.1f frames/s)\n' "post-processing chain alone, 1280 x 720" "$post" \
    "$(awk -v t="$post" 'BEGIN { print 1000 / t }')"
  # The chain against its floor (the same passes and targets drawn by copy programs) is judged
  # on the CPU time of all the process's threads: the renderer's own threads do the drawing, and
  # CPU time moves less than wall time when other work shares the machine.
  local chain floor chain_cpu floor_cpu
  chain=$(field demo BM_PostChain/ .real_time)
  floor=$(field demo BM_PostChainFloor .real_time)
  chain_cpu=$(field demo BM_PostChain/ .cpu_time)
  floor_cpu=$(field demo BM_PostChainFloor .cpu_time)
  ratio=$(awk -v c="$chain_cpu" -v f="$floor_cpu" 'BEGIN { printf "%.2f", c / f }')
  printf '  %-44s %10.1f ms CPU a frame, %s x its floor of copy passes (%.1f ms; wall %.1f vs %.1f ms)   [target <= 1.5 x]  %s\n' \
    "post-processing chain, drawing only" "$chain_cpu" "$ratio" "$floor_cpu" "$chain" "$floor" "$(verdict "$ratio" 1.5)"
  # Each effect against the chain in the same run, in wall time and in the CPU time of all the
  # process's threads (the renderer's included), which moves far less when others share the
  # machine; the targets are judged on the wall time.
  local ratios=() cpu_ratios=() post_cpu effect_cpu cpu_ratio
  post_cpu=$(field demo BM_PostProcessingOnly .cpu_time)
  for name in Scene10 Scene20 Scene30 Fade Tunnel OrangeEffect BallEffect LogoFinal; do
    effect=$(field demo "BM_$name/" .real_time)
    effect_cpu=$(field demo "BM_$name/" .cpu_time)
    ratio=$(awk -v e="$effect" -v p="$post" 'BEGIN { printf "%.2f", e / p }')
    cpu_ratio=$(awk -v e="$effect_cpu" -v p="$post_cpu" 'BEGIN { printf "%.2f", e / p }')
    ratios+=("$ratio")
    cpu_ratios+=("$cpu_ratio")
    printf '  %-44s %10.1f ms a frame, %s x the chain alone (CPU %.1f ms, %s x)   [target <= 2 x]  %s\n' \
      "$name captured with the chain" "$effect" "$ratio" "$effect_cpu" "$cpu_ratio" "$(verdict "$ratio" 2)"
  done
  printf '  %-44s %10s x the chain alone (CPU %s x)   [target <= 1.3 x]  %s\n' \
    "median effect" "$(median "${ratios[@]}")" "$(median "${cpu_ratios[@]}")" "$(verdict "$(median "${ratios[@]}")" 1.3)"
  # The application's own schedule in a window, a second of each section, no read-back.
  local live="" section
  for section in opening street orange levels tunnel balls logo; do
    live+=$(printf ' %s %.1f,' "$section" "$(field demo "BM_Live/$section/" .fps)")
  done
  printf '  %-44s%s\n' "live frames/s in a 1280 x 720 window" "${live%,}"
  # A seek remakes the effects and replays the demo from its start: to the end is the longest.
  printf '  %-44s %10.0f ms (CPU %.0f ms; to the start %.0f ms, CPU %.0f ms)\n' "seek back to the end of the demo" \
    "$(field demo BM_Seek/1243 .real_time)" "$(field demo BM_Seek/1243 .cpu_time)" \
    "$(field demo BM_Seek/0/ .real_time)" "$(field demo BM_Seek/0/ .cpu_time)"
}

# Whole captures by the program of the stretch BM_Scene10 draws (from beat 8, 1280 x 720, with
# sound), to a video and to PNG frames, against the benchmark drawing the same frames alone
# (BM_Scene10Drawing: update, render, swap; no read-back, which is part of a capture's cost).
# The three run in turn, capture_rounds times: the load of a shared machine drifts over minutes,
# so each capture is compared with the drawing measured just before it, round by round, and the
# median of the rounds' ratios is the figure.
capture_from=4.3636
capture_frames=300 # as many as BM_Scene10Drawing draws
capture_rounds=${CAPTURE_ROUNDS:-3}
run_capture() {
  local exe="$BUILD/ql01" bench="$BUILD/bench/bench_demo" target kind round
  [[ -x "$exe" ]] || { echo "bench: $exe is missing" >&2; exit 1; }
  [[ -x "$bench" ]] || { echo "bench: $bench is missing" >&2; exit 1; }
  local to
  to=$(awk -v f="$capture_from" -v n="$capture_frames" 'BEGIN { printf "%.4f", f + (n - 0.5) / 60 }')
  for ((round = 1; round <= capture_rounds; ++round)); do
    headless "$bench" --benchmark_filter='^BM_Scene10Drawing/' \
      --benchmark_out="$out/drawing-$round.json" --benchmark_out_format=json >/dev/null
    for kind in mp4 png; do
      target="$out/capture-$kind"
      [[ $kind == mp4 ]] && target="$target.mp4"
      rm -rf "$target"
      headless "$exe" -nf -w 1280 -h 720 -from "$capture_from" -to "$to" -capture "$target" \
        2>&1 | grep '^captured' >"$out/capture-$kind-$round.txt"
    done
  done
}

# headless COMMAND...: runs it on the display, or on a virtual one when there is none.
headless() {
  if [[ -n "${DISPLAY:-}" ]]; then
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@"
  else
    xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@"
  fi
}

# rate KIND ROUND: frames/s of that capture; cpu KIND ROUND: its CPU a frame (ms, the program and
# its video encoder); drawing ROUND, drawing_cpu ROUND: the drawing's wall and CPU ms a frame in
# that round (CPU of all of the process's threads, the renderer's included).
rate() { sed -n 's/.*(\([0-9.]*\) frames\/s.*/\1/p' "$out/capture-$1-$2.txt"; }
cpu() { sed -n 's/.*, \([0-9.]*\) ms of CPU a frame.*/\1/p' "$out/capture-$1-$2.txt"; }
drawing() { jq -r '[.benchmarks[] | select(.name | startswith("BM_Scene10Drawing/"))][0].real_time' "$out/drawing-$1.json"; }
drawing_cpu() { jq -r '[.benchmarks[] | select(.name | startswith("BM_Scene10Drawing/"))][0].cpu_time' "$out/drawing-$1.json"; }

# median VALUE...: the middle value (the mean of the middle two for an even count).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

summarise_capture() {
  local round scene mp4 png overheads=() cpu_overheads=() ratios=() cpu_ratios=() rounds=""
  for ((round = 1; round <= capture_rounds; ++round)); do
    scene=$(drawing "$round")
    mp4=$(rate mp4 "$round")
    png=$(rate png "$round")
    overheads+=("$(awk -v r="$mp4" -v s="$scene" 'BEGIN { printf "%.0f", (1000 / r / s - 1) * 100 }')")
    cpu_overheads+=("$(awk -v c="$(cpu mp4 "$round")" -v d="$(drawing_cpu "$round")" 'BEGIN { printf "%.0f", (c / d - 1) * 100 }')")
    ratios+=("$(awk -v v="$mp4" -v p="$png" 'BEGIN { printf "%.2f", v / p }')")
    cpu_ratios+=("$(awk -v v="$(cpu mp4 "$round")" -v p="$(cpu png "$round")" 'BEGIN { printf "%.2f", p / v }')")
    rounds+=$(printf ' %.0f / %.0f / %.0f (CPU %.0f / %s / %s),' "$scene" "$(awk -v r="$mp4" 'BEGIN { print 1000 / r }')" \
      "$(awk -v r="$png" 'BEGIN { print 1000 / r }')" "$(drawing_cpu "$round")" "$(cpu mp4 "$round")" "$(cpu png "$round")")
  done
  local overhead ratio
  overhead=$(median "${overheads[@]}")
  ratio=$(median "${ratios[@]}")
  printf '  %-44s %10s %% over drawing alone, median of %d rounds (%s %%; CPU %s %%)   [target <= 25 %%]  %s\n' \
    "Scene10 captured to .mp4, $capture_frames frames" "$overhead" "$capture_rounds" "${overheads[*]}" \
    "$(median "${cpu_overheads[@]}")" "$(verdict "$overhead" 25)"
  printf '  %-44s %10s x the time of the video, median (%s; CPU %s x)   [target <= 1.5 x]  %s\n' \
    "the same frames captured to PNG" "$ratio" "${ratios[*]}" "$(median "${cpu_ratios[@]}")" \
    "$(verdict "$ratio" 1.5)"
  printf '  %-44s %s\n' "ms a frame, drawing / .mp4 / PNG, by round" "$(r=${rounds# }; echo "${r%,}")"
  printf '  %-44s %s\n' "" "(wall; CPU of every thread, the video encoder included)"
}

for suite in "${SUITES[@]}"; do
  "run_$suite"
done

echo
echo "Summary (CPU time where stated; the captures are medians of interleaved rounds)"
for suite in "${SUITES[@]}"; do
  echo " $suite:"
  "summarise_$suite"
done | tee "$out/summary.txt"
# The figures as a picture, docs/bench.png, when the demo's were measured.
if [[ " ${SUITES[*]} " == *" demo "* ]]; then
  BUILD=$BUILD bash scripts/bench-chart.sh "$out/summary.txt"
fi

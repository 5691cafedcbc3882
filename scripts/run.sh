#!/usr/bin/env bash
# `make run`: plays the demo on the display named by DISPLAY, with the user's ARGS. Without a
# display it renders the demo frame by frame under a virtual X server instead: a video with its
# sound in out/ql01.mp4 (or PNG frames and a WAV file in out/ql01/ when ffmpeg is missing), and
# says where it is. Before that it says how many frames it will capture and how long that will
# take, timed on a few stretches spread over the span asked for (-from, -to in ARGS), and renders
# at 30 frames per second instead of 60 when 60 would take longer than RUN_MAX_MINUTES (default
# 15); -fps in ARGS decides instead.
# BUILD (default build) is the build tree; RUN_OUT replaces the target (a .mp4 file or a folder).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD:-build}
max_minutes=${RUN_MAX_MINUTES:-15}

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$build/ql01" "$@"
fi

if [[ -n "${RUN_OUT:-}" ]]; then
  target=$RUN_OUT
elif command -v ffmpeg >/dev/null 2>&1; then
  target="$root/out/ql01.mp4"
else
  target="$root/out/ql01"
fi
mkdir -p "$(dirname "$target")"

headless() {
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@"
}

# The span and rate asked for: the last of each option wins, as in the program.
fps="" from=0 to=""
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case ${args[i]} in
    -fps) fps=${args[i + 1]} ;;
    -from) from=${args[i + 1]} ;;
    -to) to=${args[i + 1]} ;;
  esac
done

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT

# The program's own frame arithmetic (frames at n / fps with from <= t < to), in awk's doubles.
frame_math='
  function ceil(x) { return (x == int(x)) ? x : (x > 0 ? int(x) + 1 : int(x)) }
  function first_frame(from, fps,   n) {
    n = ceil(from * fps)
    while (n > 0 && (n - 1) / fps >= from) n--
    while (n / fps < from) n++
    return n
  }
  function last_before(to, fps,   b) {
    b = ceil(to * fps) - 1
    while ((b + 1) / fps < to) b++
    while (b >= 0 && b / fps >= to) b--
    return b
  }'
first_frame() { awk -v t="$1" -v f="$2" "$frame_math"' BEGIN { printf "%d", first_frame(t, f) }'; }
last_before() { awk -v t="$1" -v f="$2" "$frame_math"' BEGIN { printf "%d", last_before(t, f) }'; }

# captured LOG: the frame count of a capture's last line; seconds LOG: its drawing time.
captured() { sed -n 's/^captured \([0-9]*\) frames.*/\1/p' "$1"; }
seconds() { sed -n 's/^captured \([0-9]*\) frames in .*(\([0-9.]*\) frames\/s.*/\1 \2/p' "$1" | awk '$2 > 0 { print $1 / $2 }'; }

# The demo's length, from the program itself, to 1/100 s.
headless "$build/ql01" -nf -w 64 -h 36 -nosound -from 1e9 -capture "$probe/length" >"$probe/length.log" 2>&1 || true
length=$(sed -n 's/.*the demo lasts \([0-9.]*\) s.*/\1/p' "$probe/length.log")
if [[ -z "$length" ]]; then
  cat "$probe/length.log" >&2
  exit 1
fi

# frame_span FPS: "FIRST LAST", the frames a capture of the span at FPS writes. The demo's last
# frame is the first at or after its exact end, so near the end a small capture of the last half
# second counts them.
frame_span() {
  local f=$1 first last
  first=$(first_frame "$from" "$f")
  if [[ -n "$to" ]] && awk -v t="$to" -v l="$length" 'BEGIN { exit !(t < l - 0.01) }'; then
    last=$(last_before "$to" "$f")
  else
    local tail_from
    tail_from=$(awk -v a="$from" -v l="$length" 'BEGIN { t = l - 0.5; print (a > t) ? a : t }')
    headless "$build/ql01" -nf -w 64 -h 36 -nosound -fps "$f" -from "$tail_from" ${to:+-to "$to"} \
      -capture "$probe/count" >"$probe/count.log" 2>&1 || true
    rm -rf "$probe/count"
    local n
    n=$(captured "$probe/count.log")
    [[ -n "$n" ]] || { cat "$probe/count.log" >&2; exit 1; }
    last=$(($(first_frame "$tail_from" "$f") + n - 1))
  fi
  echo "$first $last"
}

# Timing: up to six stretches of 120 frames spread evenly over the span, each a capture of its
# own as the whole will be (size, sound, encoder); a short span is rendered without timing.
probe_fps=${fps:-60}
span=$(frame_span "$probe_fps")
read -r first last <<<"$span"
total=$((last - first + 1))
stretch=120
count=$((total / 600))
((count > 6)) && count=6
((count < 1)) && count=1
seconds_a_frame=""
if ((total > 2 * stretch)); then
  echo "No display: timing $count stretch(es) of $stretch frames over the span first..." >&2
  load=$(cut -d' ' -f1 /proc/loadavg)
  sum_frames=0 sum_seconds=0
  for ((k = 0; k < count; k++)); do
    s=$(awk -v a="$first" -v n="$total" -v k="$k" -v c="$count" -v m="$stretch" \
      'BEGIN { s = a + int((k + 0.5) * n / c - m / 2); if (s > a + n - m) s = a + n - m; if (s < a) s = a; print s }')
    probe_target="$probe/stretch$k"
    [[ $target == *.mp4 ]] && probe_target="$probe/stretch$k.mp4"
    # A second try: a virtual X server started beside others' may fail to come up.
    for try in 1 2; do
      headless "$build/ql01" -nf -w 1280 -h 720 "$@" -fps "$probe_fps" \
        -from "$(awk -v s="$s" -v f="$probe_fps" 'BEGIN { printf "%.9f", (s - 0.5) / f }')" \
        -to "$(awk -v s="$s" -v m="$stretch" -v f="$probe_fps" 'BEGIN { printf "%.9f", (s + m - 0.5) / f }')" \
        -capture "$probe_target" >"$probe/stretch$k.log" 2>&1 || true
      rm -rf "$probe_target"
      n=$(captured "$probe/stretch$k.log")
      t=$(seconds "$probe/stretch$k.log")
      [[ -n "$n" && -n "$t" ]] && break
    done
    if [[ -z "$n" || -z "$t" ]]; then
      tail -n 3 "$probe/stretch$k.log" >&2
      continue
    fi
    sum_frames=$((sum_frames + n))
    sum_seconds=$(awk -v a="$sum_seconds" -v b="$t" 'BEGIN { print a + b }')
  done
  if ((sum_frames > 0)); then
    seconds_a_frame=$(awk -v t="$sum_seconds" -v n="$sum_frames" 'BEGIN { print t / n }')
  else
    echo "(the timing captures failed; rendering anyway)" >&2
  fi
fi

minutes() { awk -v s="$seconds_a_frame" -v n="$1" 'BEGIN { printf "%.2f", s * n / 60 }'; }
# duration FRAMES: the time they take, said in seconds or minutes.
duration() {
  awk -v s="$seconds_a_frame" -v n="$1" \
    'BEGIN { t = s * n; if (t < 90) printf "%.0f seconds", t; else printf "%.1f minutes", t / 60 }'
}
fps_args=()
if [[ -z "$fps" ]]; then
  fps=60
  if [[ -n "$seconds_a_frame" ]] && awk -v m="$(minutes "$total")" -v x="$max_minutes" 'BEGIN { exit !(m > x) }'; then
    fps=30
    span=$(frame_span 30)
    read -r first last <<<"$span"
    total=$((last - first + 1))
  fi
  fps_args=(-fps "$fps")
fi

if [[ -n "$seconds_a_frame" ]]; then
  echo "This machine captures about $(awk -v s="$seconds_a_frame" 'BEGIN { printf "%.1f", 1 / s }') frames/s" \
    "(measured on $sum_frames frames, load average $load): $total frames at $fps frames/s take about" \
    "$(duration "$total")." >&2
else
  echo "$total frames at $fps frames/s." >&2
fi
echo "Rendering the demo to $target (Ctrl-C stops it)." >&2
headless "$build/ql01" -nf -w 1280 -h 720 "${fps_args[@]}" "$@" -capture "$target"
echo "The demo is in $target" >&2

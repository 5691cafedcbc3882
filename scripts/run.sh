#!/usr/bin/env bash
# `make run`: plays the demo on the display named by DISPLAY, with the user's ARGS. Without a
# display it renders the demo frame by frame under a virtual X server instead: a video with its
# sound in out/ql01.mp4 (or PNG frames and a WAV file in out/ql01/ when ffmpeg is missing), and
# says where it is. Before that it says how many frames it will capture and how long that will
# take, timed on a few stretches spread over the span asked for (-from, -to in ARGS), and renders
# at 30 frames per second instead of 60 when 60 would take longer than RUN_MAX_MINUTES (default
# 15); -fps in ARGS decides instead. The program's own dry run (-dry-run) reads ARGS: the script
# never parses them, so their faults are the program's errors.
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

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT

# The program reads ARGS itself, and alone: its dry run checks them (a fault is its own error,
# -help its own help) and says which frames a capture of their span writes, at the rate put
# before them unless ARGS choose one (theirs come later and win).
# dry FPS: that line, in $line, with $first, $last and $rate read from it; fails as the program did.
dry() {
  local f=$1 status=0
  shift
  line=$("$build/ql01" -dry-run -fps "$f" "$@" 2>&1) || status=$?
  if ((status == 0)) && [[ $line =~ ^[0-9]+\ frames?\ at\ ([0-9]+)\ frames/s:\ frame\ ([0-9]+)\ .*\ to\ frame\ ([0-9]+)\  ]]; then
    rate=${BASH_REMATCH[1]} first=${BASH_REMATCH[2]} last=${BASH_REMATCH[3]}
    return 0
  fi
  return $((status == 0 ? 2 : status))
}
status=0
dry 60 "$@" || status=$?
if ((status == 2)); then
  printf '%s\n' "$line"  # -help
  exit 0
elif ((status != 0)); then
  printf '%s\n' "$line" >&2
  exit "$status"
fi
probe_fps=$rate
# ARGS chose the rate when it stays the same whatever the rate put before them.
fps=""
probe_first=$first probe_last=$last
if dry 1 "$@" && ((rate == probe_fps)); then
  fps=$probe_fps
fi
first=$probe_first last=$probe_last

# captured LOG: the frame count of a capture's last line; seconds LOG: its drawing time.
captured() { sed -n 's/^captured \([0-9]*\) frames.*/\1/p' "$1"; }
seconds() { sed -n 's/^captured \([0-9]*\) frames in .*(\([0-9.]*\) frames\/s.*/\1 \2/p' "$1" | awk '$2 > 0 { print $1 / $2 }'; }

# Timing: up to six stretches of 120 frames spread evenly over the span, each a capture of its
# own as the whole will be (size, sound, encoder); a short span is rendered without timing.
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
    # A span too short to hold a frame at 30 frames/s stays at 60.
    if dry 30 "$@"; then
      fps=30
      total=$((last - first + 1))
    fi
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
# The capture runs in a session of its own: a terminal's Ctrl-C or hang-up would reach the
# virtual X server too, which would end and take the capture with it. The script hands the
# signal to the program alone, which completes its files (up to the frame it stopped at) and
# ends. (A child of a script without job control leads no process group, so setsid needs no
# fork: $! is xvfb-run, the session's leader. Being in the background, the program ignores
# SIGINT: it is told with SIGTERM, which it takes as Ctrl-C.)
(exec setsid xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$build/ql01" -nf -w 1280 -h 720 "${fps_args[@]}" "$@" -capture "$target") &
runner=$!
trap 'pkill -TERM -s "$runner" -x ql01 || true' INT TERM HUP
status=0
while :; do
  wait "$runner" && status=0 || status=$?
  kill -0 "$runner" 2>/dev/null || break
done
trap - INT TERM HUP
((status == 0)) || exit "$status"
echo "The demo is in $target" >&2

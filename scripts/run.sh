#!/usr/bin/env bash
# `make run`: plays the demo on the display named by DISPLAY, with the user's ARGS. Without a
# display it renders the whole demo frame by frame under a virtual X server instead: a video
# with its sound in out/ql01.mp4 (or PNG frames and a WAV file in out/ql01/ when ffmpeg is
# missing), and says where it is. Before that it times a short capture to say how long the
# whole one will take, and renders at 30 frames per second instead of 60 when 60 would take
# longer than RUN_MAX_MINUTES (default 15); -fps in ARGS decides instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [[ -n "${DISPLAY:-}" ]]; then
  exec build/ql01 "$@"
fi

mkdir -p out
if command -v ffmpeg >/dev/null 2>&1; then
  target="$root/out/ql01.mp4"
else
  target="$root/out/ql01"
fi

headless() {
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@"
}

fps=""
fps_args=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [[ ${args[i]} == -fps && $((i + 1)) -lt ${#args[@]} ]] && fps=${args[i + 1]}
done

# The opening scene is the costliest stretch measured; 30 of its frames give the rate.
echo "No display: timing a short capture first..." >&2
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
probe_target="$probe/probe"
[[ $target == *.mp4 ]] && probe_target="$probe/probe.mp4"
rate=$(headless build/ql01 -nf -w 1280 -h 720 -from 4.3636 -to 4.8636 -capture "$probe_target" 2>&1 |
  sed -n 's/^captured .*(\([0-9.]*\) frames\/s.*/\1/p' || true)
demo_seconds=124.36
if [[ -z "$rate" ]]; then
  echo "(the timing capture failed; rendering anyway)" >&2
else
  minutes() { awk -v r="$rate" -v f="$1" -v d="$demo_seconds" 'BEGIN { printf "%.0f", d * f / r / 60 }'; }
  if [[ -z "$fps" ]]; then
    fps=60
    (($(minutes 60) > ${RUN_MAX_MINUTES:-15})) && fps=30
    fps_args=(-fps "$fps")
  fi
  echo "This machine captures about $rate frames/s: $(awk -v d="$demo_seconds" -v f="$fps" 'BEGIN { printf "%.0f", d * f }') frames at $fps frames/s take about $(minutes "$fps") minutes." >&2
fi
echo "Rendering the demo to $target (Ctrl-C stops it)." >&2
headless build/ql01 -nf -w 1280 -h 720 "${fps_args[@]}" "$@" -capture "$target"
echo "The demo is in $target" >&2

#!/usr/bin/env bash
# `make run`: plays the demo on the display named by DISPLAY, with the user's ARGS. Without a
# display it renders the whole demo frame by frame under a virtual X server instead: a video
# with its sound in out/ql01.mp4 (or PNG frames and a WAV file in out/ql01/ when ffmpeg is
# missing), and says where it is.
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
echo "No display: rendering the demo to $target (this takes a while; Ctrl-C stops it)." >&2
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
  env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  build/ql01 -nf -w 1280 -h 720 "$@" -capture "$target"
echo "The demo is in $target" >&2

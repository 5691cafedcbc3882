#!/usr/bin/env bash
# Makes docs/contact-sheet.png: one thumbnail per section of the timeline at its key moment,
# each captured from the built program (frame-exact, with the music's loudness of that moment)
# under a virtual X server, labelled with its time and tiled four to a row by ffmpeg.
# Usage: scripts/contact-sheet.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
OUT=docs/contact-sheet.png
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# One line per section present in the schedule, in timeline order: seconds of demo time, label.
sections=(
  "9.0 opening"
  "22.04 paper street"
  "45.0 orange glow"
  "61.9 two levels"
  "84.27 tunnel"
  "117.0 balls"
  "123.5 final logo"
)

[[ -x "$BUILD/ql01" ]] || { echo "contact-sheet: $BUILD/ql01 is missing (make build)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
for entry in "${sections[@]}"; do
  t=${entry%% *}
  label=${entry#* }
  clock=$(awk -v t="$t" 'BEGIN { printf "%d:%04.1f", t / 60, t - 60 * int(t / 60) }')
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$BUILD/ql01" -nf -w 640 -h 360 -from "$t" -to "$(awk -v t="$t" 'BEGIN { print t + 0.025 }')" \
    -capture "$work/cap$i" 2>/dev/null
  frame=$(ls "$work/cap$i"/frame*.png | head -n 1)
  # The label goes through a file: a colon in the filter's own text would end the option.
  printf '%s  %s' "$clock" "$label" >"$work/label$i.txt"
  ffmpeg -loglevel error -y -i "$frame" -vf "scale=320:180,drawtext=fontfile=$FONT:textfile=$work/label$i.txt:x=8:y=h-22:fontsize=14:fontcolor=white:box=1:boxcolor=black@0.55:boxborderw=4" \
    "$work/$(printf '%02d' "$i").png"
  i=$((i + 1))
done

rows=$(( (i + 3) / 4 ))
mkdir -p "$(dirname "$OUT")"
ffmpeg -loglevel error -y -framerate 1 -i "$work/%02d.png" -vf "tile=4x$rows:padding=4:margin=4:color=black" \
  -frames:v 1 "$OUT"
echo "contact-sheet: $OUT ($i sections)"

#!/usr/bin/env bash
# Makes docs/contact-sheet.png, the README's picture: one thumbnail per section of the timeline,
# tiled four to a row by ffmpeg and labelled with its time. The thumbnails are the golden frames
# named in docs/contact-sheet.txt, which the tests compare with what the build renders, and a
# test compares the sheet with them: after regenerating golden frames, run this too.
set -euo pipefail
cd "$(dirname "$0")/.."

LIST=docs/contact-sheet.txt
OUT=docs/contact-sheet.png
GOLDEN=tests/demo/golden
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
while read -r file t label; do
  [[ -z "$file" || $file == \#* ]] && continue
  [[ -f "$GOLDEN/$file" ]] || { echo "contact-sheet: $GOLDEN/$file is missing ($LIST)" >&2; exit 1; }
  clock=$(awk -v t="$t" 'BEGIN { printf "%d:%04.1f", t / 60, t - 60 * int(t / 60) }')
  # The label goes through a file: a colon in the filter's own text would end the option.
  printf '%s  %s' "$clock" "$label" >"$work/label$i.txt"
  ffmpeg -nostdin -loglevel error -y -i "$GOLDEN/$file" -vf "scale=320:180,drawtext=fontfile=$FONT:textfile=$work/label$i.txt:x=8:y=h-22:fontsize=14:fontcolor=white:box=1:boxcolor=black@0.55:boxborderw=4" \
    "$work/$(printf '%02d' "$i").png"
  i=$((i + 1))
done <"$LIST"

rows=$(((i + 3) / 4))
ffmpeg -loglevel error -y -framerate 1 -i "$work/%02d.png" -vf "tile=4x$rows:padding=4:margin=4:color=black" \
  -frames:v 1 "$OUT"
echo "contact-sheet: $OUT ($i sections)"

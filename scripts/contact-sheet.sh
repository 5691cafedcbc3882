#!/usr/bin/env bash
# Makes docs/contact-sheet.png, the README's picture: one thumbnail per section of the timeline,
# tiled four to a row by ffmpeg and labelled with its time. The thumbnails are the golden frames
# named in docs/contact-sheet.txt, which the tests compare with what the build renders, and a
# test compares the sheet with them: after regenerating golden frames, run this too.
set -euo pipefail
cd "$(dirname "$0")/.."

# CONTACT_SHEET_LIST and CONTACT_SHEET_OUT name another list and picture (the tests use them).
LIST=${CONTACT_SHEET_LIST:-docs/contact-sheet.txt}
OUT=${CONTACT_SHEET_OUT:-docs/contact-sheet.png}
GOLDEN=tests/demo/golden
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

work=$(mktemp -d)
# The sheet is written beside its place and moved there whole: a failure keeps the earlier one.
pending=$(mktemp "$OUT.XXXXXX")
trap 'rm -rf "$work" "$pending"' EXIT

fault() {
  echo "contact-sheet: $LIST:$number: $1" >&2
  exit 1
}

i=0 number=0
while IFS= read -r line || [[ -n $line ]]; do
  number=$((number + 1))
  read -r file t label <<<"$line"
  [[ -z "${file:-}" || $file == \#* ]] && continue
  [[ -f "$GOLDEN/$file" ]] || fault "$GOLDEN/$file is missing"
  # Seconds of demo time as the list writes them (22.04): no sign, exponent or name, and under
  # 10000 s, so that the clock below reads as the time.
  [[ ${t:-} =~ ^[0-9]{1,4}(\.[0-9]+)?$ ]] || fault "the time after $file is not seconds such as 22.04: '${t:-}'"
  [[ -n "${label:-}" ]] || fault "no label after the time $t"
  clock=$(awk -v t="$t" 'BEGIN { printf "%d:%04.1f", t / 60, t - 60 * int(t / 60) }')
  # The label goes through a file, so that a colon in it cannot end the filter's option, and is
  # drawn as it is written: "%{pts}" is text, not a value to expand.
  printf '%s  %s' "$clock" "$label" >"$work/label$i.txt"
  ffmpeg -nostdin -loglevel error -y -i "$GOLDEN/$file" -vf "scale=320:180,drawtext=fontfile=$FONT:textfile=$work/label$i.txt:expansion=none:x=8:y=h-22:fontsize=14:fontcolor=white:box=1:boxcolor=black@0.55:boxborderw=4" \
    "$work/$(printf '%02d' "$i").png"
  i=$((i + 1))
done <"$LIST"
((i > 0)) || { echo "contact-sheet: $LIST lists no frame" >&2; exit 1; }

rows=$(((i + 3) / 4))
ffmpeg -nostdin -loglevel error -y -framerate 1 -i "$work/%02d.png" -vf "tile=4x$rows:padding=4:margin=4:color=black" \
  -frames:v 1 -f image2 -c:v png "$pending"
chmod "$(stat -c %a "$OUT" 2>/dev/null || echo 644)" "$pending"
mv -f "$pending" "$OUT"
echo "contact-sheet: $OUT ($i sections)"

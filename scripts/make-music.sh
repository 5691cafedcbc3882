#!/usr/bin/env bash
# Renders the soundtrack from its score with the engine's own modules, encodes it to the demo's
# Ogg Vorbis file and prints the report (also written beside the score, with the spectrogram).
# The render and the encoder are deterministic: an unchanged score gives the committed file
# byte for byte. Commit the changed music/ files and data/music file together.
#
# Usage: scripts/make-music.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
score=$root/music/drefin_orange_guy.patch
ogg=$root/data/music/drefin_orange_guy.ogg

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target qlpatch oggencode musicreport >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/qlpatch" -float -o "$work/render.wav" "$score"
"$build/tools/oggencode" "$work/render.wav" "$ogg"
# From the root, so the report names the file by its path in the repository.
(cd "$root" && "$build/tools/musicreport" data/music/drefin_orange_guy.ogg -o music/README.md -png music/spectrogram.png)
echo
echo "Wrote ${ogg#$root/}, music/README.md and music/spectrogram.png"

#!/usr/bin/env bash
# Rebuilds the data generators and rewrites the generated data files in data/tex and data/zvl,
# and the example song examples/pad-song.mid
# (the music is made by `make music`, scripts/make-music.sh). The outputs are committed; run this
# after changing a generator and commit the files it changes. Every generator uses fixed seeds,
# so an unchanged generator reproduces the committed files byte for byte.
#
# Usage: tools/make-data.sh [BUILD_DIR]   (default: build-data beside the sources)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-data}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target genatlas gentextures gensilhouettes gentunnel genlogos genscenes gensong

mkdir -p "$root/data/tex" "$root/data/zvl/Greetzs"
"$build/tools/genatlas" "$root/data/tex/kelso_bold2.png"
"$build/tools/gentextures" "$root/data/tex"
"$build/tools/gensilhouettes" "$root/data/tex"
"$build/tools/genscenes" "$root/data/tex"
"$build/tools/gentunnel" "$root/data/tex"
"$build/tools/genlogos" "$root/data/zvl/Greetzs"
"$build/tools/gensong" "$root/examples/pad-song.mid"

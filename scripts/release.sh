#!/usr/bin/env bash
# `make release`: the demo as one archive a viewer unpacks and runs on a Linux desktop,
# dist/ql01-VERSION-linux-x86_64.tar.gz with its .sha256 (sha256sum's format). VERSION is
# `git describe --always --dirty`. The folder it unpacks into holds the launcher ql01, the
# program ql01.x86_64 (the build's object files linked with Debian's static archives,
# cmake/release.cmake), a copy of data/, lib/ with the shared libraries the program loads that
# the system need not have, and README.txt. What it takes from the system is
# scripts/release-system-libs.txt; scripts/release-check.sh fails the release on anything else.
# BUILD (default build) is the build tree; DIST (default dist) the output folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
dist=${DIST:-dist}
max_mb=20

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target ql01_release
[[ -x $build/ql01_release ]] || { echo "release: $build/ql01_release was not built (see cmake's message about the archives it needs)" >&2; exit 1; }

# "ql01 VERSION (commit HASH)"
read -r _ version _ commit < <("$build/ql01_release" -version)
commit=${commit%)}
[[ $version == *-dirty ]] && echo "release: the working tree has changes that are not committed; the version says so: $version" >&2
name="ql01-$version-linux-x86_64"
mkdir -p "$dist"
stage=$(mktemp -d "$dist/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
out="$stage/$name"
mkdir -p "$out/lib"

# The program without its symbols; the data as the source tree has it (links followed), without
# the makers' notes.
strip --strip-all -o "$out/ql01.x86_64" "$build/ql01_release"
cp -rL data "$out/data"
find "$out/data" -name 'README*' -delete

# The libraries the loader finds outside the archive for the program or a bundled library and
# that the system need not give, until there are none: each is copied into lib/ and looks for
# its own needs beside itself.
# shellcheck source=release-lib.sh
source scripts/release-lib.sh
while true; do
  added=0
  for file in "$out/ql01.x86_64" "$out"/lib/*; do
    [[ -e $file ]] || continue
    trace=$(release_trace "$file") || { echo "$trace" >&2; exit 1; }
    while IFS=$'\t' read -r by soname path; do
      [[ $by == "$out"/* && $path != "$out"/* ]] || continue
      release_is_allowed "$soname" && continue
      [[ -e $out/lib/$soname ]] && continue
      cp -L "$path" "$out/lib/$soname"
      chmod 644 "$out/lib/$soname"
      patchelf --set-rpath '$ORIGIN' "$out/lib/$soname"
      added=1
    done < <(release_loads <(echo "$trace"))
  done
  ((added)) || break
done

# The launcher: resolves links to itself, so it runs from any folder, by any path.
cat >"$out/ql01" <<'LAUNCHER'
#!/bin/sh
# Starts ql-01 from the folder this file really lives in: through a link, from another folder,
# from a path with spaces. The options are the program's (./ql01 -help).
here=$(dirname "$(readlink -f "$0")") || exit 1
exec "$here/ql01.x86_64" "$@"
LAUNCHER
chmod 755 "$out/ql01"

# README.txt: the options as the program prints them, the keys as README.md lists them, the
# libraries as the allowed list names them.
{
  cat <<TEXT
ql-01 $version
================

A real-time audiovisual demo: one program plays its own music and renders, in step with it,
124 seconds of visual effects, then ends by itself.

To watch it, start ./ql01 from this folder (or from anywhere, or through a link to it). It
takes the whole screen at the desktop's resolution; Escape quits (on release), and so does
closing the window. "./ql01 -nf -w 1280 -h 720" plays it in a window instead.

It runs on a 64-bit Linux desktop with glibc 2.35 or newer (Debian 12, Ubuntu 22.04 and later)
and OpenGL 2.0 with framebuffer objects and float textures. The sound goes to PulseAudio (or
PipeWire's Pulse server), else to ALSA; without either the demo plays silently and keeps its
time. Built from commit $commit.

Options
-------

TEXT
  "$out/ql01.x86_64" -help | sed -n '/^Options:/,$p' | sed 1d
  cat <<TEXT

Keys
----

TEXT
  sed -n '/^| Key | What it does |$/,/^$/p' README.md | sed '1,2d;/^$/d' |
    awk -F' *[|] *' '{ gsub(/`/, "", $3); printf "  %-20s %s\n", $2, $3 }'
  cat <<TEXT

What is inside
--------------

  ql01          the launcher
  ql01.x86_64   the program: SDL 1.2, DevIL with its image libraries, GLEW, GLU, Vorbis and
                Ogg, and the C++ runtime are linked into it
  data/         its shaders, pictures, logos, fonts and music
  lib/          the shared libraries it loads that a desktop may lack: $(cd "$out/lib" && echo *)

It takes these from the system, and nothing else:

TEXT
  grep -v '^[[:space:]]*\(#\|$\)' scripts/release-system-libs.txt |
    awk '{ name = $1; $1 = ""; sub(/^ /, ""); printf "  %-22s %s\n", name, $0 }'
} >"$out/README.txt"

bash scripts/release-check.sh "$out" >"$stage/check.log" || { cat "$stage/check.log"; exit 1; }

# The same bytes from the same commit: fixed owners, order and times.
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
archive="$dist/$name.tar.gz"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -cf - "$name" |
  gzip -9n >"$archive.part"
mv "$archive.part" "$archive"
(cd "$dist" && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")

bytes=$(stat -c %s "$archive")
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "release: $archive ($mb MB; $(du -sk "$out" | cut -f1) KB unpacked)"
echo "release: bundled in lib/: $(cd "$out/lib" && echo *)"
echo "release: from the system: $(sed -n 's/^  [^ ]* loads \([^ ]*\) from the system: .*/\1/p' "$stage/check.log" | sort -u | tr '\n' ' ')"
if ((bytes > max_mb * 1000000)); then
  echo "release: the archive is $mb MB, above the $max_mb MB a release should stay under" >&2
  exit 1
fi

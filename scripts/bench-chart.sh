#!/usr/bin/env bash
# Draws docs/bench.png from the figures `make bench` printed: each effect's frame cost captured
# with the post chain beside the chain alone, and, when `make bench-peers` has run in this build
# tree (it keeps its medians in BUILD/bench-peers.txt), the engine's real-time factor beside Pd's,
# scsynth's and the plain loop's. Built with the project's own benchchart tool.
# Usage: scripts/bench-chart.sh SUMMARY [OUTPUT]   (default OUTPUT: docs/bench.png)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
summary=$1
output=${2:-docs/bench.png}
peers="$BUILD/bench-peers.txt"

cmake --build "$BUILD" --target benchchart >/dev/null
chart=$(mktemp)
trap 'rm -f "$chart"' EXIT

commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
{
  echo "title ql-01 benchmarks, $(date -u +%Y-%m-%d), commit $commit, $(nproc) cores ($(sed -n 's/^model name[^:]*: *//p' /proc/cpuinfo | head -n 1))"
  echo "panel Frame cost at 1280 x 720, each effect captured with the post chain (wall time)"
  echo "unit ms"
  sed -n 's/^ *post-processing chain alone, [^ ]* x [^ ]* *\([0-9.]*\) ms a frame.*/ref \1 post chain alone/p' "$summary"
  sed -n 's/^ *\([A-Za-z0-9_]*\) captured with the chain *\([0-9.]*\) ms a frame.*/bar \2 \1/p' "$summary"
  if [[ -f "$peers" ]]; then
    echo "panel Audio engine, 64 saws and a low-pass rendered offline: real-time factor (CPU time)"
    echo "unit x"
    awk '$1 == "ours" { print "bar " $3 " ql-01 engine (qlpatch)" }
         $1 == "pd" { print "bar " $3 " Pd" }
         $1 == "scsynth" { print "bar " $3 " scsynth" }
         $1 == "loop" { print "ref " $3 " plain C++ loop" }' "$peers"
    echo "note Audio engine: make bench-peers of $(date -u -r "$peers" +%Y-%m-%d), medians of interleaved runs," \
      "load average $(sed -n 's/^load //p' "$peers") at its end"
  fi
  echo "note Frame cost: make bench, load average $(cut -d' ' -f1-3 /proc/loadavg) at its end"
} >"$chart"
grep -q '^bar ' "$chart" || { echo "bench-chart: no effect figures found in $summary" >&2; exit 1; }
"$BUILD/tools/benchchart" "$chart" "$output"
echo "bench-chart: $output"

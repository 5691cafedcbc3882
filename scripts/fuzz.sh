#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a while each, on a working copy of its seed
# corpus (fuzz/corpus/NAME, NAME being the target's name without "_fuzz"), so the committed
# seeds stay as they are. A crash, hang or memory blow-up stops the run with the input saved in
# the build tree (crash-*, timeout-*, oom-*) and a non-zero exit status. A dictionary
# fuzz/NAME.dict, when there is one, gives the fuzzer the words of the input format.
# SECONDS 0 runs each target once over its seed corpus and no further (make fuzz-smoke).
#
# Usage: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?build dir}
seconds=${2:?seconds per target}
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
[[ ${#targets[@]} -gt 0 ]] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }

# The tests' leak suppressions, plus those of leaks that only fuzzed input reaches.
suppressions="$build/lsan.supp"
cat scripts/lsan.supp fuzz/lsan.supp > "$suppressions"

for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/artifacts/$name"
  [[ -d fuzz/corpus/$name ]] && cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  dict=()
  [[ -f fuzz/$name.dict ]] && dict=(-dict="fuzz/$name.dict")
  if ((seconds > 0)); then
    echo "fuzz: $name for $seconds s"
    length=(-max_total_time="$seconds")
  else
    echo "fuzz: $name over its seed corpus"
    length=(-runs=0)
  fi
  LSAN_OPTIONS=suppressions="$suppressions":print_suppressions=0 "$target" "$corpus" "${dict[@]}" "${length[@]}" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
    -artifact_prefix="$build/artifacts/$name/" -print_final_stats=1
done

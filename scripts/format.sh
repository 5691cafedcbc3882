#!/usr/bin/env bash
# Formats the C++ sources of the tree (src, tests, tools, bench, fuzz) with clang-format and the
# settings of .clang-format: the files git tracks and the new ones it does not ignore, so a file
# not yet added is laid out before its first commit.
# Usage: scripts/format.sh           rewrites the files in place
#        scripts/format.sh --check   changes nothing; lists the files whose layout differs and
#                                    exits with status 1 when there is any
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp' \
                                    'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')
command -v clang-format >/dev/null || { echo "format: clang-format is missing (make deps)" >&2; exit 1; }

if [[ "${1:-}" != "--check" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi

# One clang-format run over a copy of the files, then a comparison: one process, not one per file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar cf - .clang-format "${files[@]}" | tar xf - -C "$work"
(cd "$work" && clang-format -i "${files[@]}")
unformatted=()
for f in "${files[@]}"; do
  cmp -s "$f" "$work/$f" || unformatted+=("$f")
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "Not formatted as .clang-format says (make format fixes them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi

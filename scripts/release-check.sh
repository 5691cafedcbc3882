#!/usr/bin/env bash
# Checks an unpacked release folder with the dynamic loader itself: every library that the
# program or a library of the archive loads must come from the archive or be on the allowed
# list (scripts/release-system-libs.txt); every file of lib/ must be one the program loads; no
# file may ask the C library for a symbol version above GLIBC_2.35.
#   scripts/release-check.sh FOLDER [LOG...]
# Each LOG is the loader's trace (LD_DEBUG=files,libs) of a real run of the program, which adds
# what it opened while running (SDL opens libGL). Prints what is loaded from where; exits 1 at
# the first kind of fault, listing all of that kind.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$(readlink -f "$1")
shift
program="$folder/ql01.x86_64"
max_glibc=2.35

# shellcheck source=release-lib.sh
source "$here/release-lib.sh"

traces=$(mktemp -d)
trap 'rm -rf "$traces"' EXIT
# The loader's own view, with nothing from the caller's environment: the program, and each
# bundled library on its own (its needs may already be met inside the program's closure).
i=0
for file in "$program" "$folder"/lib/*; do
  [[ -e $file ]] || continue
  release_trace "$file" >"$traces/list$i" || { cat "$traces/list$i" >&2; echo "release check: the loader cannot load $file" >&2; exit 1; }
  i=$((i + 1))
done
release_loads "$traces"/list* "$@" >"$traces/loads"

inside() { [[ $1 == "$folder"/* ]]; }
faults=()
while IFS=$'\t' read -r by name path; do
  inside "$by" || continue
  if inside "$path"; then
    echo "  ${by#"$folder"/} loads $name from the archive"
  elif release_is_allowed "$(basename "$name")"; then
    echo "  ${by#"$folder"/} loads $name from the system: $path"
  else
    faults+=("${by#"$folder"/} loads $name from $path, which is neither in the archive nor in scripts/release-system-libs.txt")
  fi
done <"$traces/loads"
if ((${#faults[@]})); then
  printf 'release check: %s\n' "${faults[@]}" >&2
  exit 1
fi

unused=()
for file in "$folder"/lib/*; do
  [[ -e $file ]] || continue
  cut -f3 "$traces/loads" | grep -qxF "$file" || unused+=("lib/$(basename "$file")")
done
if ((${#unused[@]})); then
  echo "release check: the program never loads ${unused[*]}" >&2
  exit 1
fi

too_new=()
for file in "$program" "$folder"/lib/*; do
  [[ -e $file ]] || continue
  newest=$(objdump -T "$file" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
  [[ -z $newest ]] && continue
  if [[ $(printf '%s\n%s\n' "$newest" "$max_glibc" | sort -V | tail -n 1) != "$max_glibc" ]]; then
    too_new+=("${file#"$folder"/} needs GLIBC_$newest")
  fi
done
if ((${#too_new[@]})); then
  printf 'release check: %s, above GLIBC_%s\n' "${too_new[@]}" "$max_glibc" >&2
  exit 1
fi
echo "release check: $folder loads only the archive's files and the allowed system libraries, up to GLIBC_$max_glibc"

# shellcheck shell=bash
# Sourced by scripts/release.sh and scripts/release-check.sh: the allowed list and the reading of
# the dynamic loader's trace.

# The shared-object names the system gives, as shell patterns (scripts/release-system-libs.txt).
mapfile -t release_allowed < <(grep -v '^[[:space:]]*\(#\|$\)' "$(dirname "${BASH_SOURCE[0]}")/release-system-libs.txt" |
  awk '{ print $1 }')

# release_is_allowed NAME: whether the system gives NAME.
release_is_allowed() {
  local pattern
  for pattern in "${release_allowed[@]}"; do
    # shellcheck disable=SC2053
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}

# release_trace FILE: the loader's trace (LD_DEBUG=files,libs) of loading FILE and all it needs,
# run as `ld.so --list` with nothing from the caller's environment; fails when it cannot.
release_trace() {
  # The trace is on standard error; the list itself is not wanted.
  # shellcheck disable=SC2069
  env -u LD_PRELOAD LD_LIBRARY_PATH= LD_DEBUG=files,libs /lib64/ld-linux-x86-64.so.2 --list "$1" 2>&1 >/dev/null
}

# release_loads TRACE...: "requester<TAB>name<TAB>resolved path" for every library the loader
# opened in the traces; a library already loaded is opened once, for its first requester.
release_loads() {
  sed 's/^ *[0-9]*:[[:space:]]*//' "$@" | awk '
    match($0, /^file=[^ ]+ \[[0-9]+\]; +(needed|dynamically loaded) by /) {
      name = $1; sub(/^file=/, "", name)
      by = substr($0, RLENGTH + 1); sub(/ \[[0-9]+\]$/, "", by)
      parent[name] = by; current = name; next
    }
    /^ *trying file=/ { path = $0; sub(/^ *trying file=/, "", path); tried[current] = path; next }
    /^file=[^ ]+ \[[0-9]+\]; +generating link map/ {
      name = $1; sub(/^file=/, "", name)
      if (name in parent) print parent[name] "\t" name "\t" (index(name, "/") ? name : tried[name])
    }' | sort -u
}

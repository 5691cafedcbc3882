#!/usr/bin/env bash
# `make test-release` (CI runs it after `make test`): makes the release archive into a fresh
# temporary folder and checks what a viewer gets. Unpacked into a folder whose name has spaces,
# its program, started from another working folder with an empty LD_LIBRARY_PATH, captures
# frames and sound equal byte for byte to the build tree's program (the same object files, only
# linked differently); the dynamic loader's trace of those runs and of `ld.so --list` shows that
# it loads only the archive's libraries and the allowed system ones (scripts/release-check.sh);
# the launcher works through a relative link; and with no sound device at all the demo plays a
# span silently in real time and ends well.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD:-build}
xvfb=(xvfb-run -a -s "-screen 0 1280x720x24 -noreset")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "release test: $*" >&2; exit 1; }

DIST="$tmp/dist" BUILD="$build" bash scripts/release.sh >"$tmp/release.log" || { cat "$tmp/release.log"; exit 1; }
archives=("$tmp"/dist/ql01-*-linux-x86_64.tar.gz)
((${#archives[@]} == 1)) || fail "expected one archive in dist/, found: ${archives[*]}"
archive=${archives[0]}
(cd "$tmp/dist" && sha256sum --quiet -c "$(basename "$archive").sha256") || fail "the .sha256 does not match the archive"

unpacked="$tmp/unpacked here"
mkdir -p "$unpacked"
tar -C "$unpacked" -xzf "$archive"
top=$(ls -A "$unpacked")
[[ $(wc -l <<<"$top") == 1 && $top == "$(basename "$archive" .tar.gz)" ]] || fail "the archive unpacks into more than its one folder: $top"
app="$unpacked/$top"
# Only what a viewer runs: no headers, static archives, build files or makers' notes.
extra=$(cd "$app" && find . -type f ! -path './data/*' ! -path './lib/*.so.*' ! -name ql01 ! -name ql01.x86_64 ! -name README.txt)
[[ -z $extra ]] || fail "the archive holds files a viewer does not need: $extra"
[[ -z $(cd "$app" && find data -name 'README*' -o -type l) ]] || fail "data/ holds notes or links"
diff -r <(cd data && find . -type f ! -name 'README*' | sort) <(cd "$app/data" && find . -type f | sort) >/dev/null ||
  fail "the archive's data/ is not the source tree's data/"

expected_version=$("$build/ql01" -version)
[[ $("$app/ql01" -version) == "$expected_version" ]] || fail "ql01 -version says $("$app/ql01" -version), the build $expected_version"
[[ $(sed -n 1p "$app/README.txt") == "ql-01 $(cut -d' ' -f2 <<<"$expected_version")" ]] || fail "README.txt does not open with the version"

# capture PROGRAM OUT ARGS...: frames and sound from another working folder, traced by the loader.
work="$tmp/elsewhere"
mkdir -p "$work"
capture() {
  local program=$1 out=$2
  shift 2
  (cd "$work" && "${xvfb[@]}" env LD_LIBRARY_PATH= SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    LD_DEBUG=files,libs LD_DEBUG_OUTPUT="$tmp/trace-$(basename "$out")" \
    "$program" -nf -w 320 -h 180 "$@" -capture "$out") >"$tmp/$(basename "$out").log" 2>&1 ||
    { cat "$tmp/$(basename "$out").log"; fail "$program $* -capture failed"; }
}
# The opening's text and pictures, the tunnel with its greetings logos.
for span in "20 20.05" "70 70.05"; do
  read -r from to <<<"$span"
  capture "$root/$build/ql01" "$tmp/build-$from" -from "$from" -to "$to"
  capture "$app/ql01" "$tmp/release-$from" -from "$from" -to "$to"
  [[ -n $(ls "$tmp/build-$from") ]] || fail "the build's program captured nothing at $from s"
  diff -r "$tmp/build-$from" "$tmp/release-$from" || fail "the archive's frames at $from s differ from the build's"
  echo "release test: $(ls "$tmp/release-$from" | wc -l) files at $from s equal the build's"
done

# Through a relative link, from a folder with spaces.
mkdir -p "$tmp/a link here"
ln -s "../unpacked here/$top/ql01" "$tmp/a link here/ql-01"
capture "$tmp/a link here/ql-01" "$tmp/linked" -from 20 -to 20.02
cmp -s "$tmp/build-20/frame001200.png" "$tmp/linked/frame001200.png" || fail "the program started through a link captured another frame"
# And by name, the link found on the PATH, as a viewer's ~/bin/ql-01 would be.
[[ $(cd "$work" && PATH="$tmp/a link here:$PATH" ql-01 -version) == "$expected_version" ]] ||
  fail "the launcher found on the PATH through a link does not start the program"

# Every library those runs loaded, and what ld.so --list finds, from the archive or the list.
rm -f "$tmp"/trace-build-*
bash scripts/release-check.sh "$app" "$tmp"/trace-* >"$tmp/check.log" || { cat "$tmp/check.log"; exit 1; }
tail -n 1 "$tmp/check.log"

# No sound server and no ALSA device: SDL tries the Pulse client, then ALSA, and finds nothing;
# the demo warns, plays the two seconds silently on its clock and ends well.
: >"$tmp/no-device.conf"
start=$(date +%s%N)
(cd "$work" && "${xvfb[@]}" env -u SDL_AUDIODRIVER LD_LIBRARY_PATH= SDL_VIDEODRIVER=x11 PULSE_SERVER=unix:/nonexistent \
  ALSA_CONFIG_PATH="$tmp/no-device.conf" "$app/ql01" -nf -w 320 -h 180 -from 30 -to 32) >"$tmp/silent.log" 2>&1 ||
  { cat "$tmp/silent.log"; fail "without a sound device the demo did not end well"; }
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
grep -q '^Warning: .*; the demo plays without sound$' "$tmp/silent.log" || { cat "$tmp/silent.log"; fail "no warning about the missing sound device"; }
((elapsed_ms >= 2000)) || fail "the 2 s span without sound ended after $elapsed_ms ms"
echo "release test: without a sound device a 2 s span played silently in $elapsed_ms ms"
echo "release test: $(sed -n 's/^release: //p' "$tmp/release.log" | head -n 1)"

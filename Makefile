# Set-up and everyday commands; CMake does the building. Every target first installs whatever
# Debian packages are missing (scripts/install-deps.sh).

MAKEFLAGS += --no-print-directory
JOBS     ?= $(shell nproc)
XVFB     := xvfb-run -a -s "-screen 0 1280x720x24 -noreset"
HEADLESS := SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
CTEST    := ctest --output-on-failure --no-tests=error -j$(JOBS)
# Seconds each fuzz target runs for in `make fuzz`.
FUZZ_SECONDS ?= 60
# Options passed to the demo by `make run`, e.g. make run ARGS="-nf -w 1280 -h 720".
ARGS     ?=
# The build tree of `make data`.
DATA_TREE ?= build-data

.PHONY: all deps build run test release test-release test-asan asan-tree fuzz-smoke fuzz-tree test-tsan tsan-tree bench bench-peers fuzz data music contact-sheet format format-check clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j$(JOBS)

run: build
	@bash scripts/run.sh $(ARGS)

# Ends with why each skipped test was skipped (scripts/skip-reasons.sh), whatever ctest found.
test: build
	@$(XVFB) env $(HEADLESS) $(CTEST) --test-dir build; status=$$?; bash scripts/skip-reasons.sh build; exit $$status

# The demo as one archive a viewer unpacks and runs: dist/ql01-VERSION-linux-x86_64.tar.gz and its
# .sha256 (scripts/release.sh; docs/development.md says how to cut a release).
release: deps
	@bash scripts/release.sh

# Makes the archive into a temporary folder and checks it against the build tree's program: equal
# frames, libraries only from the archive or scripts/release-system-libs.txt, the launcher
# through a link (scripts/release-test.sh). CI runs it.
test-release: build
	@bash scripts/release-test.sh

# AddressSanitizer + UndefinedBehaviorSanitizer over every test but those labelled
# "determinism" (byte-for-byte renders that make test runs; tests/CMakeLists.txt); leaks inside
# the X and GL libraries are suppressed (scripts/lsan.supp says why).
test-asan: asan-tree
	@$(XVFB) env $(HEADLESS) \
	  ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  LD_PRELOAD="$$(bash scripts/preload-mesa.sh)" \
	  $(CTEST) --test-dir build-asan -LE '^determinism$$'; status=$$?; bash scripts/skip-reasons.sh build-asan; exit $$status

asan-tree: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQL_SANITIZE=address,undefined >/dev/null
	@cmake --build build-asan -j$(JOBS)

tsan-tree: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j$(JOBS) --target threaded_tests

# Every fuzz target once over its seed corpus (fuzz/corpus/NAME) and no further: the inputs
# that once found a fault still pass. CI runs it.
fuzz-smoke: fuzz-tree
	@bash scripts/fuzz.sh build-fuzz 0

# ThreadSanitizer over every test labelled "threads": each case that runs code of ours on a
# second thread carries the label (THREADS in tests/CMakeLists.txt says how). Only the binaries
# holding such cases are built. Mesa's and the X libraries' own threads are not instrumented:
# scripts/tsan.supp says what is left aside there.
test-tsan: tsan-tree
	@$(XVFB) env $(HEADLESS) \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp \
	  $(CTEST) --test-dir build-tsan -L '^threads$$'; status=$$?; bash scripts/skip-reasons.sh build-tsan; exit $$status

bench: build
	@bash scripts/bench.sh

bench-peers: build
	@bash scripts/bench-peers.sh

# Every libFuzzer target of fuzz/, built with clang in build-fuzz and run FUZZ_SECONDS each
# (scripts/fuzz.sh); e.g. make fuzz FUZZ_SECONDS=600.
fuzz: fuzz-tree
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

fuzz-tree: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target fuzz_targets

# Rewrites docs/contact-sheet.png, the README's thumbnails of the sections, from the golden
# frames listed in docs/contact-sheet.txt.
contact-sheet: deps
	@bash scripts/contact-sheet.sh

# Regenerates the committed pictures, glyph atlas and music in data/ (tools/datagen/README.md),
# with the generators built in DATA_TREE (CI passes build, which it has built already).
data: deps
	@bash tools/make-data.sh $(DATA_TREE)

# Renders the soundtrack from music/drefin_orange_guy.patch, encodes data/music/drefin_orange_guy.ogg
# and prints its report (music/README.md, with music/spectrogram.png).
music: deps
	@bash scripts/make-music.sh

# Lays out every C++ file as .clang-format says; format-check only lists the files that differ
# and fails when there is any (CI runs it).
format: deps
	@bash scripts/format.sh

format-check: deps
	@bash scripts/format.sh --check

clean:
	rm -rf build build-asan build-tsan build-fuzz build-data

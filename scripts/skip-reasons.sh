#!/usr/bin/env bash
# Prints why each test of the last ctest run in build tree $1 was skipped, "NAME: reason", as
# its GTEST_SKIP() gave it: ctest itself names a skipped test but keeps its output in its log.
set -euo pipefail
log="${1:?usage: skip-reasons.sh BUILD_TREE}/Testing/Temporary/LastTest.log"
[[ -f "$log" ]] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; reading = 0; reason = ""; next }
  /: Skipped$/ { reading = 1; next }
  reading && /^\[  SKIPPED \]/ { print "Skipped " name ": " reason; reading = 0; next }
  reading && NF { reason = reason (reason == "" ? "" : " ") $0 }
' "$log"

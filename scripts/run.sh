#!/usr/bin/env bash
# `make run`: plays the demo on the display, or says that it needs one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  echo "ql01 needs a display: set DISPLAY (an X server) to watch the demo." >&2
  exit 1
fi
exec build/ql01 "$@"

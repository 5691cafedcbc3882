#!/usr/bin/env bash
# Prints the Mesa DRI driver path for LD_PRELOAD: loaded at start, its allocations are not
# reported as leaks when the driver is torn down before the sanitizer's leak check. Prints
# nothing where there is no such driver.
set -euo pipefail
for f in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
  if [[ -e "$f" ]]; then
    echo "$f"
    exit 0
  fi
done

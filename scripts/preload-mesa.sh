#!/usr/bin/env bash
# Prints the Mesa DRI driver path for LD_PRELOAD: loaded at start, its allocations are not
# reported as leaks when the driver is torn down before the sanitizer's leak check.
for f in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
  [[ -e "$f" ]] && { echo "$f"; exit 0; }
done

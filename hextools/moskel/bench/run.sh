#!/usr/bin/env bash
# moskel benchmark: merges two HEX images of N bytes each (overlapping by half,
# with a hole every 4 KB), fills every gap of the merged range, checksums it
# and writes the result with a usage log. Prints the time for N = 256 KB,
# 512 KB, 1 MB and 2 MB: the times grow with N, not with its square.
# Usage: hextools/moskel/bench/run.sh [build directory, default build/release]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../../build/release}"
moskel="$build/stage/bin/moskel"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for kb in 256 512 1024 2048; do
  size=$((kb * 1024))
  python3 "$here/gen.py" 0 "$size" "$work/a.hex"
  python3 "$here/gen.py" $((size / 2)) "$size" "$work/b.hex"
  top=$(printf '%X' $((size * 3 / 2 - 1)))
  dest=$(printf '%X' $((size * 3 / 2)))
  start=$(date +%s.%N)
  "$moskel" "$work/a.hex" "$work/b.hex" "-FILL=FF3F@0-$top" "-CK=0-$top@$dest+0w4g8" \
    "-O$work/out.hex" "-logfile=$work/out.hxl" >/dev/null
  end=$(date +%s.%N)
  printf '%5d KB per input, %5d KB merged and filled: %6.2f s\n' "$kb" $((kb * 3 / 2)) "$(awk "BEGIN { print $end - $start }")"
done

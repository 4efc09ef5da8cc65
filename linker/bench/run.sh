#!/usr/bin/env bash
# Linker benchmark: generates <modules> object modules with <symbols> global
# symbols in all (and a library), links them with brolk as the driver's final
# link would (map, symbol file, class ranges), and prints the wall time and
# the peak memory of the link (best of RUNS runs, 5 by default). With no
# module count it runs 500, 2,000, 8,000 and 32,000 modules (one global
# function each: the global symbol table holds 47,629 names) and prints the growth of the time from 2,000 to 32,000 modules
# (16x the input) and from 8,000 to 32,000.
#
#   [RUNS=n] linker/bench/run.sh [modules [symbols]]
#
# brolk and the generator come from the release build by default (set BUILD
# to another build directory): cmake --preset release && cmake --build
# --preset release --target brolk qel_linkbench_gen
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/release}"
brolk="$build/stage/bin/brolk"
gen="$build/testbin/qel_linkbench_gen"
[ -x "$brolk" ] || { echo "no brolk at $brolk (build the release preset first)" >&2; exit 1; }
[ -x "$gen" ] || { echo "no generator at $gen (build qel_linkbench_gen)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

one() {
  local modules="$1" symbols="$2" dir="$work/$1"
  "$gen" "$dir" "$modules" "$symbols"
  local inputs=()
  for ((k = 0; k < modules; k++)); do inputs+=("m$k.obj"); done
  local best=""
  for ((run = 0; run < ${RUNS:-5}; run++)); do
    ( cd "$dir" && /usr/bin/time -f '%e %M' -o time.txt "$brolk" -cs -h+l.sym -z -Ml.map -ol.obj \
        -ACODE=0-FFFFFh -ARAM=0-FFFFFh -DCODE=2 "${inputs[@]}" lib.lib >/dev/null 2>link.err ) ||
      { echo "link of $modules modules failed:" >&2; head -20 "$dir/link.err" >&2; exit 1; }
    read -r seconds kib < "$dir/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best="$seconds"; peak="$kib"; fi
  done
  printf '%6d modules %7d symbols  %6.2f s  %8d KiB peak  map %d lines\n' \
    "$modules" "$symbols" "$best" "$peak" "$(wc -l < "$dir/l.map")"
  times[$modules]="$best"
  rm -rf "$dir"
}
declare -A times

if [ $# -ge 1 ]; then
  one "$1" "${2:-$(( $1 * 10 ))}"
else
  for n in 500 2000 8000 32000; do one "$n" "$n"; done
  awk -v a="${times[2000]}" -v b="${times[8000]}" -v c="${times[32000]}" 'BEGIN {
    printf "growth 2,000 -> 32,000 modules (16x): %.1fx\n", (a > 0 ? c / a : 0)
    printf "growth 8,000 -> 32,000 modules (4x):  %.1fx\n", (b > 0 ? c / b : 0) }'
fi

#!/usr/bin/env bash
# dravin benchmark: converts generated builds (gen.py) of 1x, 4x and 16x the
# size (2, 8 and 32 modules of 25 functions; 16x is about 32 K words of code,
# more than any chip holds) to each debug format korrin asks for, and prints
# the wall time and the peak memory of each conversion (best of RUNS runs, 3
# by default) and the growth of the time from 1x to 4x and from 4x to 16x.
# Two more rows grow what used to cost most:
#   repeat: one 1x build whose symbol file repeats its module blocks 20, 80
#           and 320 times (40, 160 and 640 blocks);
#   sparse: ICOFF of builds whose segments are far larger than the few bytes
#           the image holds in each (the file size is printed too).
#
#   [RUNS=n] converter/bench/run.sh
#
# dravin comes from the release build by default (set BUILD to another build
# directory): cmake --preset release && cmake --build --preset release --target dravin
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/release}"
dravin="$build/stage/bin/dravin"
[ -x "$dravin" ] || { echo "no dravin at $dravin (build the release preset first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# time_one <dir> <output> <dravin arguments...>: prints "seconds KiB bytes".
time_one() {
  local dir="$1" output="$2"
  shift 2
  local best="" peak="" bytes=""
  for ((run = 0; run < ${RUNS:-3}; run++)); do
    rm -f "$dir/$output"
    ( cd "$dir" && /usr/bin/time -f '%e %M' -o time.txt "$dravin" "$@" "$output" >/dev/null 2>conv.err ) ||
      { echo "dravin $* failed:" >&2; head -20 "$dir/conv.err" >&2; exit 1; }
    read -r seconds kib < "$dir/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best="$seconds"; peak="$kib"; fi
  done
  bytes=$(stat -c %s "$dir/$output")
  echo "$best $peak $bytes"
}

growth() { awk "BEGIN { if ($1 > 0) printf \"%.1fx\", $2 / $1; else printf \"-\" }"; }

# The formats as korrin asks for them for a Qel14 chip.
chip=(-m -PQL14C80,QEL14 -NCODE)
formats=("cod:-ocod" "coff:-ocoff" "velcoff:-ovelcoff" "elf:-oelf" "icoff:-oicoff" "eomf51:-oeomf51")

printf '%-9s %-8s %10s %10s %10s %8s %8s\n' format input 1x 4x 16x 1x-4x 4x-16x
for scale in 1 4 16; do python3 "$here/gen.py" "$work/s$scale" "$scale"; done
for entry in "${formats[@]}"; do
  name="${entry%%:*}"
  read -r -a args <<< "${entry#*:}"
  chip=(-m -PQL14C80,QEL14 -NCODE)
  [ "$name" = velcoff ] && chip=(-m -PQL14C80,14C8,QEL14 -NCODE)
  [ "$name" = eomf51 ] && chip=(-e -PQL14C80)
  times=()
  mems=()
  for scale in 1 4 16; do
    read -r seconds kib _ < <(time_one "$work/s$scale" "out.$name" "${chip[@]}" prog.hex prog.sym "${args[@]}")
    times+=("$seconds")
    mems+=("$kib")
  done
  printf '%-9s %-8s %9ss %9ss %9ss %8s %8s   peak %s / %s / %s KiB\n' "$name" build "${times[@]}" \
    "$(growth "${times[0]}" "${times[1]}")" "$(growth "${times[1]}" "${times[2]}")" "${mems[@]}"
done

chip=(-m -PQL14C80,QEL14 -NCODE)
times=()
for repeat in 20 80 320; do
  python3 "$here/gen.py" "$work/r$repeat" 1 "$repeat"
  read -r seconds _ _ < <(time_one "$work/r$repeat" out.elf "${chip[@]}" prog.hex prog.sym -oelf)
  times+=("$seconds")
done
printf '%-9s %-8s %9ss %9ss %9ss %8s %8s\n' elf repeat "${times[@]}" \
  "$(growth "${times[0]}" "${times[1]}")" "$(growth "${times[1]}" "${times[2]}")"

times=()
sizes=()
mems=()
for scale in 1 4 16; do
  python3 "$here/gen.py" "$work/p$scale" "$scale" sparse
  read -r seconds kib bytes < <(time_one "$work/p$scale" out.icoff "${chip[@]}" prog.hex prog.sym -oicoff)
  times+=("$seconds")
  sizes+=("$bytes")
  mems+=("$kib")
done
printf '%-9s %-8s %9ss %9ss %9ss %8s %8s   file %s / %s / %s bytes, peak %s / %s / %s KiB\n' icoff sparse \
  "${times[@]}" "$(growth "${times[0]}" "${times[1]}")" "$(growth "${times[1]}" "${times[2]}")" "${sizes[@]}" "${mems[@]}"

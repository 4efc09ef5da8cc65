#!/usr/bin/env bash
# Whole-build benchmark: generates C programs of about 1,000, 4,000 and
# 16,000 lines (macros, structures, functions with switches and expressions,
# reached from main through a table of function pointers) and builds each
# with the staged korrin --time for a large Qel14E chip. For every size it
# prints korrin's stage times, the wall time, processor time (user + system)
# and peak memory of every pass run (each pass is started through a wrapper
# that measures it with /usr/bin/time), the totals, and the share of the
# slowest pass. On a machine shared with other work the processor times are
# the steadier figures.
#
#   tests/e2e/bench/run.sh [lines...]
#
# The programs come from the release build by default (set BUILD to another
# build directory): cmake --preset release && cmake --build --preset release
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD:-$root/build/release}"
stage="$build/stage"
chip="${CHIP:-QL14EF32}"
[ -x "$stage/bin/korrin" ] || { echo "no korrin at $stage/bin (build the release preset first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "this benchmark needs /usr/bin/time" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A scratch installation: korrin itself, and for every pass a wrapper that
# runs the staged program under /usr/bin/time, appending to $QEL_BENCH_LOG.
inst="$work/inst"
mkdir -p "$inst/bin"
for d in dat include lib; do ln -s "$stage/$d" "$inst/$d"; done
cp "$stage/bin/korrin" "$inst/bin/korrin"
for p in prexel tov genmar vessik brolk fendrel moskel dravin tavlin morvid zemlor kasvel wexlar; do
  cat > "$inst/bin/$p" <<WRAP
#!/bin/sh
[ -x "$stage/bin/$p" ] || { echo "$p: not built" >&2; exit 1; }
exec /usr/bin/time -a -o "\$QEL_BENCH_LOG" -f "$p %e %U %S %M" "$stage/bin/$p" "\$@"
WRAP
  chmod +x "$inst/bin/$p"
done

# One unit is 46 lines, and one more in the table of main. Most of its lines
# are declarations and constant expressions that fold (macros, enumeration
# constants, a structure and a union, a two-byte table), so that 16,000
# lines still fit the 32K words of the chip; its function fills a
# structure through a pointer and switches on its argument. main calls every
# unit through a table of function pointers, so that the calls cost one
# table entry each.
unit() {
  local k="$1"
  cat <<C
/* unit $k: constants, a structure, a function with a switch */
#define A$k (($k & 3) + 3)
#define B$k (A$k * 4 + 1)
#define C$k ((B$k << 2) - A$k)
#define D$k ((C$k & 7) + B$k / 3)
#define M$k(x) ((x) * B$k + D$k)

typedef struct s$k {
    unsigned char a;
    unsigned char b;
    unsigned char flags;
    int c;
    unsigned char mode;
    unsigned int count;
    unsigned char tag[2];
    unsigned char spare[3];
} s${k}_t;

typedef union u$k {
    unsigned char bytes[4];
    unsigned int halves[2];
    long word;
} u${k}_t;

unsigned char g$k(unsigned char seed);
enum e$k { E$k = A$k, F$k = B$k - 2 };
static const unsigned char t$k[2] = { A$k, D$k };

unsigned char g$k(unsigned char seed)
{
    s${k}_t v;
    s${k}_t *p = &v;
    unsigned char r;

    p->a = seed;
    p->b = seed + E$k * 2 - F$k % 3;
    switch ((unsigned char)(seed & 3)) {
    case 0: r = p->a + M$k(2); break;
    case 1: r = seed - t$k[1]; break;
    case 2: r = (p->a ^ D$k) + (C$k >> 2); break;
    default: r = seed + (B$k | 1); break;
    }
    return r;
}

C
}

generate() {
  local lines="$1" out="$2" units k
  units=$(( (lines - 17) / 47 ))
  [ "$units" -ge 1 ] || units=1
  {
    echo "/* generated: $units units */"
    echo "volatile int sink;"
    echo
    for ((k = 0; k < units; k++)); do unit "$k"; done
    echo "static unsigned char (*const units[])(unsigned char) = {"
    for ((k = 0; k < units; k++)); do echo "    g$k,"; done
    echo "};"
    echo
    echo "int main(void)"
    echo "{"
    echo "    unsigned i;"
    echo "    int t = 0;"
    echo
    echo "    for (i = 0; i < sizeof units / sizeof units[0]; i++)"
    echo "        t += units[i]((unsigned char)i);"
    echo "    sink = t;"
    echo "    for (;;)"
    echo "        ;"
    echo "}"
  } > "$out"
}
one() {
  local lines="$1" dir="$work/$1"
  mkdir -p "$dir"
  generate "$lines" "$dir/big.c"
  export QEL_BENCH_LOG="$dir/passes.txt"
  : > "$QEL_BENCH_LOG"
  local status=0
  ( cd "$dir" && /usr/bin/time -f '%e %U %S %M' -o total.txt "$inst/bin/korrin" --chip="$chip" --output=intel --time big.c \
      > korrin.out 2>&1 ) || status=$?
  # The processor time of korrin's run holds that of every pass it waited for.
  read -r total user sys kib < <(tail -n 1 "$dir/total.txt")
  local cpu
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
  printf '\n== %d lines (%d actual), korrin status %d, total %.2f s wall, %.2f s processor, korrin peak %d KiB\n' \
    "$lines" "$(wc -l < "$dir/big.c")" "$status" "$total" "$cpu" "$kib"
  sed -n '/Memory Summary:/,/Program space/p' "$dir/korrin.out" | tail -n 1
  sed -n '/Compilation stage times:/,/TOTAL/p' "$dir/korrin.out"
  if [ "$status" -ne 0 ]; then
    echo "-- build failed; first messages:"
    grep -v '^ \|^Compilation\|^TOTAL' "$dir/korrin.out" | head -5
  fi
  # A pass that fails makes /usr/bin/time add a line of its own: only the
  # lines of the wrapper's format (pass, wall, user, system, peak) count.
  echo "-- pass runs (pass, wall seconds, processor seconds, peak KiB):"
  awk 'NF == 5 && $2 ~ /^[0-9.]+$/ { printf "   %-8s %7.2f s %7.2f s %9d KiB\n", $1, $2, $3 + $4, $5 }' "$QEL_BENCH_LOG"
  awk -v total="$total" -v cpu="$cpu" 'NF == 5 && $2 ~ /^[0-9.]+$/ { w[$1] += $2; c[$1] += $3 + $4 } END {
      worst = ""; for (p in c) if (worst == "" || c[p] > c[worst]) worst = p;
      if (worst != "" && cpu > 0 && total > 0)
        printf "-- slowest pass: %s, %.2f s processor (%.0f%% of %.2f s), %.2f s wall (%.0f%% of %.2f s)\n",
               worst, c[worst], 100 * c[worst] / cpu, cpu, w[worst], 100 * w[worst] / total, total }' \
    "$QEL_BENCH_LOG"
}

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(1000 4000 16000)
for n in "${sizes[@]}"; do one "$n"; done

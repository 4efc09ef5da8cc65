#!/usr/bin/env bash
# Whole-build benchmark: generates C programs of about 1,000, 4,000 and
# 16,000 lines (structures, functions with switches, expressions and loops,
# all reached from main) and builds each with the staged korrin --time for a
# large Qel14E chip. For every size it prints korrin's stage times, the wall
# time and peak memory of every pass run (each pass is started through a
# wrapper that measures it with /usr/bin/time), the total, and the share of
# the slowest pass.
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
exec /usr/bin/time -a -o "\$QEL_BENCH_LOG" -f "$p %e %M" "$stage/bin/$p" "\$@"
WRAP
  chmod +x "$inst/bin/$p"
done

# One unit is 41 lines, and one more in main.
unit() {
  local k="$1"
  cat <<C
struct s$k {
    unsigned char a;
    int b;
    long c;
};

static int f$k(struct s$k *p, int x)
{
    int r;
    switch (x & 7) {
    case 0: r = p->b + x; break;
    case 1: r = p->b - x * 3; break;
    case 2: r = (p->b << 2) ^ x; break;
    case 3: r = (int)(p->c >> 8) + p->a; break;
    case 4: r = p->a * 5 - (x | 1); break;
    case 5: r = x / 3 + p->b % 7; break;
    default: r = -x; break;
    }
    if (r > 1000)
        r -= 1000;
    else if (r < -1000)
        r += 1000;
    p->c += r;
    p->a = (unsigned char)(p->a + r);
    return r + (int)(p->c & 0xFF);
}

static int g$k(int seed)
{
    struct s$k v;
    int i, acc = 0;

    v.a = (unsigned char)seed;
    v.b = seed * 3;
    v.c = seed;
    for (i = 0; i < 4; i++)
        acc += f$k(&v, seed + i);
    return acc;
}

C
}

generate() {
  local lines="$1" out="$2" units k
  units=$(( (lines - 10) / 42 ))
  [ "$units" -ge 1 ] || units=1
  {
    echo "/* generated: $units units */"
    echo "volatile int sink;"
    echo
    for ((k = 0; k < units; k++)); do unit "$k"; done
    echo "int main(void)"
    echo "{"
    echo "    int t = 0;"
    for ((k = 0; k < units; k++)); do echo "    t += g$k($k);"; done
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
  ( cd "$dir" && /usr/bin/time -f '%e %M' -o total.txt "$inst/bin/korrin" --chip="$chip" --output=intel --time big.c \
      > korrin.out 2>&1 ) || status=$?
  read -r total kib < <(tail -n 1 "$dir/total.txt")
  printf '\n== %d lines (%d actual), korrin status %d, total %.2f s, korrin peak %d KiB\n' \
    "$lines" "$(wc -l < "$dir/big.c")" "$status" "$total" "$kib"
  sed -n '/Compilation stage times:/,/TOTAL/p' "$dir/korrin.out"
  if [ "$status" -ne 0 ]; then
    echo "-- build failed; first messages:"
    grep -v '^ \|^Compilation\|^TOTAL' "$dir/korrin.out" | head -5
  fi
  echo "-- pass runs (pass, seconds, peak KiB):"
  awk '{ printf "   %-8s %7.2f s %9d KiB\n", $1, $2, $3 }' "$QEL_BENCH_LOG"
  awk -v total="$total" '{ s[$1] += $2 } END {
      worst = ""; for (p in s) if (worst == "" || s[p] > s[worst]) worst = p;
      if (worst != "" && total > 0) printf "-- slowest pass: %s, %.0f%% of the total\n", worst, 100 * s[worst] / total }' \
    "$QEL_BENCH_LOG"
}

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(1000 4000 16000)
for n in "${sizes[@]}"; do one "$n"; done

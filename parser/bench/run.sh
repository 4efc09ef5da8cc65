#!/usr/bin/env bash
# Parser benchmark: generates C sources of functions, structs and expressions
# (1x, 2x, 4x and 8x a base size; the largest at least 100,000 lines), runs
# tov over each and prints the elapsed and CPU time, lines per CPU second and
# peak memory, so that the growth of the time with the size can be read off
# (CPU time is the steadier figure on a busy machine).
#
#   parser/bench/run.sh [tov [base-lines]]
#
# tov defaults to the release build (build/release/stage/bin/tov).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tov="${1:-$root/build/release/stage/bin/tov}"
base="${2:-15000}"

[ -x "$tov" ] || { echo "no tov at $tov (build the release preset first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time for the peak memory" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One unit of about 30 lines: a struct, a table and two functions.
gen() {
  local units=$1 out=$2
  : > "$out"
  for ((i = 0; i < units; i++)); do
    cat >> "$out" <<C
struct rec$i { int a; long b; unsigned char c[4]; struct rec$i *next; };
static struct rec$i pool$i[3];
static const int table$i[4] = { $i, 1, 2, 3 };
int sum$i(struct rec$i *p, int n)
{
    int t = 0;
    int k;
    for (k = 0; k < n; k++) {
        t += p[k].a * 3 + (int)(p[k].b >> 2) - table$i[k & 3];
        if (p[k].next != 0 && p[k].c[1] > 7)
            t ^= p[k].c[2] << 1;
    }
    return t;
}
long mix$i(long x, unsigned y)
{
    long r = x;
    switch ((int)(y & 3)) {
    case 0: r += y; break;
    case 1: r -= (long)y * 5; break;
    case 2: r = r < 0 ? -r : r; break;
    default: r = sum$i(pool$i, 3);
    }
    while (r > 1000)
        r /= 2;
    return r;
}
C
  done
}

unit_lines=30
units=$(( (base + unit_lines - 1) / unit_lines ))
echo "size  lines   elapsed  cpu-s   lines/cpu-s  peak-KiB"
for mult in 1 2 4 8; do
  src="$work/b$mult.c"
  gen $((units * mult)) "$src"
  lines=$(wc -l < "$src")
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$tov" "$src" "$work/out.tov" "$work/strings" 2> "$work/err" || {
    echo "tov failed on $src:" >&2; head -20 "$work/err" >&2; exit 1; }
  read -r secs user sys kib < "$work/time"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
  lps=$(awk -v l="$lines" -v c="$cpu" 'BEGIN { if (c > 0) printf "%d", l / c; else print "-" }')
  printf "%-5s %-7s %-8s %-7s %-12s %s\n" "${mult}x" "$lines" "$secs" "$cpu" "$lps" "$kib"
done

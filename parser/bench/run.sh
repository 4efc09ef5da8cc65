#!/usr/bin/env bash
# Parser benchmark, in two parts, each at 1x, 4x and 16x a base size, printing
# the elapsed and CPU time and the peak memory, so that the growth of the time
# with the size can be read off (CPU time is the steadier figure on a busy
# machine; the goal is growth within 5x per 4x of input).
#
# 1. Ordinary sources: structs, tables and functions with loops, switches and
#    mixed expressions (the largest about 100,000 lines).
# 2. Shapes that once cost more than their size: many members in one struct,
#    nested struct definitions, many array dimensions, a chain of typedefs,
#    many labels, many string constants, a long run of stars, and one long
#    line with a warning per statement. The nesting shapes stop at the depth
#    tov takes (200 levels), so their 16x stays below it.
#
#   parser/bench/run.sh [tov [base-lines]]
#
# tov defaults to the release build (build/release/stage/bin/tov).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tov="${1:-$root/build/release/stage/bin/tov}"
base="${2:-6750}"

[ -x "$tov" ] || { echo "no tov at $tov (build the release preset first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time for the peak memory" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One unit of about 30 lines: a struct, a table and two functions.
gen_program() {
  local units=$1
  for ((i = 0; i < units; i++)); do
    cat <<C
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

# The shapes, each given its count.
gen_members() { echo "struct big {"; for ((i = 0; i < $1; i++)); do echo " char m$i;"; done
                echo "} v;"; echo "int f(void) { return v.m$(($1 - 1)) + v.m0; }"; }
gen_nested() { local s="" e=""; for ((i = 0; i < $1; i++)); do s+="struct s$i { char c$i; "; done
               for ((i = $1 - 1; i > 0; i--)); do e+="} m$i; "; done; echo "${s}int x; ${e}} v;"; }
gen_dims() { printf 'char a'; for ((i = 0; i < $1; i++)); do printf '[1]'; done; echo ';'; }
gen_typedefs() { echo "typedef char t0[1];"; for ((i = 1; i <= $1; i++)); do echo "typedef t$((i - 1)) t$i[1];"; done
                 echo "t$1 v;"; }
gen_labels() { echo "void f(void) {"; for ((i = 0; i < $1; i++)); do echo " l$i: goto l$i;"; done; echo "}"; }
gen_strings() { echo "const char *p;"; echo "void f(void) {"; for ((i = 0; i < $1; i++)); do echo " p = \"s$i\";"; done
                echo "}"; }
gen_stars() { printf 'int x = sizeof(int '; head -c "$1" /dev/zero | tr '\0' '*'; echo ');'; }
gen_warnings() { printf 'int x; void f(void) { '; for ((i = 0; i < $1; i++)); do printf 'x = 1.5; '; done; echo '}'; }

# Runs tov over a source (the run of stars is refused, after reading it all);
# prints the elapsed and CPU seconds and the peak KiB.
measure() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$tov" "$1" "$work/out.tov" "$work/strings" 2> "$work/err" || true
  read -r secs user sys kib <<< "$(tail -n 1 "$work/time")"  # after a note on a failed run
  printf "%s %s %s" "$secs" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')" "$kib"
}

unit_lines=30
units=$(( (base + unit_lines - 1) / unit_lines ))
echo "Ordinary sources"
echo "size  lines   elapsed  cpu-s   lines/cpu-s  peak-KiB"
for mult in 1 4 16; do
  src="$work/b$mult.c"
  gen_program $((units * mult)) > "$src"
  lines=$(wc -l < "$src")
  read -r secs cpu kib <<< "$(measure "$src")"
  [ -s "$work/out.tov" ] || { echo "tov failed on $src:" >&2; head -20 "$work/err" >&2; exit 1; }
  lps=$(awk -v l="$lines" -v c="$cpu" 'BEGIN { if (c > 0) printf "%d", l / c; else print "-" }')
  printf "%-5s %-7s %-8s %-7s %-12s %s\n" "${mult}x" "$lines" "$secs" "$cpu" "$lps" "$kib"
done

echo
echo "Shapes (count at 1x; the same at 4x and 16x)"
echo "shape     count   size  elapsed  cpu-s   peak-KiB"
for shape in members:1000 nested:12 dims:12 typedefs:12 labels:1000 strings:1000 stars:62500 warnings:3000; do
  name=${shape%%:*} count=${shape#*:}
  for mult in 1 4 16; do
    src="$work/$name$mult.c"
    "gen_$name" $((count * mult)) > "$src"
    read -r secs cpu kib <<< "$(measure "$src")"
    printf "%-9s %-7s %-5s %-8s %-7s %s\n" "$name" "$((count * mult))" "${mult}x" "$secs" "$cpu" "$kib"
  done
done

#!/usr/bin/env bash
# Macro-count benchmarks: sources whose number of macros grows with their
# length, at 50,000, 200,000 and 800,000 lines (1x, 4x and 16x). Prints
# prexel's and cpp's best wall time and best processor time (user + system)
# of RUNS runs (3 by default), their ratios, and the growth of both from 1x
# to 16x. On a machine shared with other work the processor times are the
# steadier figures.
#
#   flat:     one file, a register macro per line and a use of every tenth.
#   firmware: a program built as one unit from modules of 100 lines; each
#             module includes the chip header, its own guarded header of 40
#             register macros and its neighbour's header (so half of the
#             inclusions meet a header already read), and uses its macros.
#
#   [RUNS=n] preprocessor/bench/macros.sh [flat|firmware]
#
# prexel comes from the release build (set PREXEL to another one).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
prexel="${PREXEL:-$root/build/release/stage/bin/prexel}"
[ -x "$prexel" ] || { echo "no prexel at $prexel (build the release preset first)" >&2; exit 1; }
command -v cpp >/dev/null || { echo "no cpp on this machine: nothing to compare with" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time on this machine" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

best() {  # best of RUNS runs of a command: "<wall> <cpu>" in seconds (cpu: user + system)
  local w="" c=""
  for ((r = 0; r < ${RUNS:-3}; r++)); do
    /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    read -r tw tu ts < "$work/time.txt"
    w=$(awk -v t="$tw" -v b="${w:-999999}" 'BEGIN { print (t < b) ? t : b }')
    c=$(awk -v t="$tu" -v s="$ts" -v b="${c:-999999}" 'BEGIN { t += s; print (t < b) ? t : b }')
  done
  echo "$w $c"
}

flat() {  # flat <lines> <dir>: writes <dir>/main.c
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) printf "#define REG_%d_BIT (1u << %d)\n", i, i % 8;
    for (i = 0; i < n; i += 10) printf "unsigned v%d = REG_%d_BIT;\n", i, i }' > "$2/main.c"
}

firmware() {  # firmware <lines> <dir>: writes <dir>/main.c, <dir>/src and <dir>/inc
  mkdir -p "$2/src" "$2/inc"
  awk -v n="$1" -v dir="$2" 'BEGIN {
    f = dir "/inc/chip.h"
    print "#ifndef CHIP_H\n#define CHIP_H\n#define BIT(n) (1u << (n))" > f
    print "#define REG8(a) (*(volatile unsigned char *)(a))\n#define SET(r, b) ((r) |= BIT(b))" > f
    print "#define CLR(r, b) ((r) &= ~BIT(b))\n#define TST(r, b) (((r) >> (b)) & 1u)\n#endif" > f
    close(f)
    modules = int(n / 100)
    for (m = 0; m < modules; m++) {
      f = sprintf("%s/inc/mod%d.h", dir, m)
      printf "/* Registers of module %d. */\n#ifndef MOD%d_H\n#define MOD%d_H\n", m, m, m > f
      for (r = 0; r < 40; r++) printf "#define M%d_R%d REG8(0x%04X)\n", m, r, (m * 40 + r) % 65536 > f
      print "#endif" > f
      close(f)
      f = sprintf("%s/src/mod%d.c", dir, m)
      printf "/* Module %d. */\n#include \"chip.h\"\n#include \"mod%d.h\"\n", m, m > f
      if (m > 0) printf "#include \"mod%d.h\"\n", m - 1 > f
      else print "" > f
      printf "void init%d(void)\n{\n", m > f
      for (r = 0; r < 40; r++) printf "    SET(M%d_R%d, %d);\n", m, r, r % 8 > f
      printf "}\nint poll%d(void)\n{\n    return TST(M%d_R0, 1)", m, m > f
      if (m > 0) printf " + TST(M%d_R1, 2)", m - 1 > f
      print ";\n}" > f
      for (k = 0; k < 4; k++) printf "static int s%d_%d;\n", m, k > f
      close(f)
    }
    f = dir "/main.c"
    for (m = 0; m < modules; m++) printf "#include \"src/mod%d.c\"\n", m > f
    close(f)
  }'
}

kind="${1:-both}"
case "$kind" in flat | firmware) kinds=("$kind") ;; both) kinds=(flat firmware) ;;
  *) echo "usage: macros.sh [flat|firmware]" >&2; exit 2 ;; esac
for k in "${kinds[@]}"; do
  echo "$k:"
  printf '%-8s %-22s %-22s %s\n' lines "prexel wall / cpu" "cpp wall / cpu" "ratio wall / cpu"
  first_p="" first_c="" p="" c=""
  for lines in 50000 200000 800000; do
    dir="$work/$k$lines"
    mkdir -p "$dir"
    "$k" "$lines" "$dir"
    cd "$dir"
    p=$(best "$prexel" -Iinc main.c out.pre)
    c=$(best cpp -P -undef -std=c89 -nostdinc -Iinc main.c)
    cd "$work"
    echo "$lines $p $c" | awk '{ printf "%-8s %6.3f s / %6.3f s      %6.3f s / %6.3f s      %.2f / %.2f\n", $1, $2, $3, $4, $5, $2 / $4, $3 / $5 }'
    [ -n "$first_p" ] || { first_p="$p"; first_c="$c"; }
    rm -rf "$dir"
  done
  echo "$first_p $p $first_c $c" | awk '{
    printf "growth 50,000 -> 800,000 lines (16x): prexel %.1fx wall, %.1fx cpu; cpp %.1fx wall, %.1fx cpu\n", $3 / $1, $4 / $2, $7 / $5, $8 / $6 }'
done

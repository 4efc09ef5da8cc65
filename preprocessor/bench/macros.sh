#!/usr/bin/env bash
# Macro-count benchmarks: sources whose number of macros grows with their
# length, at 50,000, 200,000 and 800,000 lines (1x, 4x and 16x). Prints
# prexel's and cpp's best wall time of RUNS runs (3 by default), their ratio,
# and the growth of both from 1x to 16x.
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
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

best() {  # best wall time of RUNS runs of a command, in seconds
  local b=""
  for ((r = 0; r < ${RUNS:-3}; r++)); do
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    e=$(date +%s.%N)
    b=$(awk -v s="$s" -v e="$e" -v b="${b:-999999}" 'BEGIN { t = e - s; print (t < b) ? t : b }')
  done
  echo "$b"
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
  printf '%-8s %-10s %-10s %s\n' lines prexel cpp ratio
  first_p="" first_c="" p="" c=""
  for lines in 50000 200000 800000; do
    dir="$work/$k$lines"
    mkdir -p "$dir"
    "$k" "$lines" "$dir"
    cd "$dir"
    p=$(best "$prexel" -Iinc main.c out.pre)
    c=$(best cpp -P -undef -std=c89 -nostdinc -Iinc main.c)
    cd "$work"
    printf '%-8s %-10.3f %-10.3f %.2f\n' "$lines" "$p" "$c" "$(awk -v p="$p" -v c="$c" 'BEGIN { print p / c }')"
    [ -n "$first_p" ] || { first_p="$p"; first_c="$c"; }
    rm -rf "$dir"
  done
  awk -v p0="$first_p" -v p1="$p" -v c0="$first_c" -v c1="$c" \
    'BEGIN { printf "growth 50,000 -> 800,000 lines (16x): prexel %.1fx, cpp %.1fx\n", p1 / p0, c1 / c0 }'
done

#!/usr/bin/env bash
# Include benchmark: N guarded headers spread over four -I directories. The
# main source includes every header by its <name>; each header includes a
# shared guarded header and the header before it, so that most inclusions
# meet a header already read. Runs 250, 1,000, 2,000 and 4,000 headers (or
# the counts given), prints prexel's and cpp's best wall time of RUNS runs
# (3 by default), their ratio, and the growth of both from the first count
# to the last.
#
#   [RUNS=n] preprocessor/bench/headers.sh [count ...]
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

counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(250 1000 2000 4000)
printf '%-8s %-10s %-10s %s\n' headers prexel cpp ratio
first_p="" first_c="" p="" c=""
for n in "${counts[@]}"; do
  dir="$work/$n"
  mkdir -p "$dir/inc0" "$dir/inc1" "$dir/inc2" "$dir/inc3"
  awk -v n="$n" -v dir="$dir" 'BEGIN {
    f = dir "/inc0/common.h"
    print "#ifndef COMMON_H\n#define COMMON_H\ntypedef unsigned char u8;\ntypedef unsigned short u16;" > f
    print "#define BIT(n) (1u << (n))\n#define FIELD(v, s, w) (((v) >> (s)) & (BIT(w) - 1u))\n#endif" > f
    close(f)
    for (k = 0; k < n; k++) {
      f = sprintf("%s/inc%d/h%d.h", dir, k % 4, k)
      printf "/* header %d of the benchmark */\n#ifndef H%d_H\n#define H%d_H\n#include <common.h>\n", k, k, k > f
      if (k > 0) printf "#include <h%d.h>\n", k - 1 > f
      printf "#define H%d_ADDR 0x%04X\n#define H%d_READ(r) FIELD(r, %d, 3)\n", k, k, k, k % 8 > f
      printf "typedef struct { u8 a; u16 b; } h%d_t;\nextern h%d_t h%d_state;\n#endif\n", k, k, k > f
      close(f)
    }
    f = dir "/main.c"
    for (k = 0; k < n; k++) printf "#include <h%d.h>\n", k > f
    for (k = 0; k < n; k += 10) printf "u8 v%d = H%d_READ(H%d_ADDR);\n", k, k, k > f
    close(f)
  }'
  cd "$dir"
  inc=(-Iinc0 -Iinc1 -Iinc2 -Iinc3)
  p=$(best "$prexel" "${inc[@]}" main.c out.pre)
  c=$(best cpp -P -undef -std=c89 -nostdinc "${inc[@]}" main.c)
  cd "$work"
  printf '%-8s %-10.3f %-10.3f %.2f\n' "$n" "$p" "$c" "$(awk -v p="$p" -v c="$c" 'BEGIN { print p / c }')"
  [ -n "$first_p" ] || { first_p="$p"; first_c="$c"; }
  rm -rf "$dir"
done
if [ ${#counts[@]} -gt 1 ]; then
  awk -v a="${counts[0]}" -v b="${counts[${#counts[@]}-1]}" -v p0="$first_p" -v p1="$p" -v c0="$first_c" -v c1="$c" \
    'BEGIN { printf "growth %d -> %d headers (%gx): prexel %.1fx, cpp %.1fx\n", a, b, b / a, p1 / p0, c1 / c0 }'
fi

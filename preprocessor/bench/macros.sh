#!/usr/bin/env bash
# Macro-count benchmark: sources whose number of macros grows with their
# length (a register macro per line, uses of every tenth), at 1x, 4x and 16x
# of 50,000 lines; prints prexel's and cpp's best wall time of three runs.
#
#   preprocessor/bench/macros.sh [prexel]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
prexel="${1:-$root/build/release/stage/bin/prexel}"
[ -x "$prexel" ] || { echo "no prexel at $prexel (build the release preset first)" >&2; exit 1; }
command -v cpp >/dev/null || { echo "no cpp on this machine: nothing to compare with" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
best() {
  local b=""
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
    b=$(echo "$s $e ${b:-999}" | awk '{t=$2-$1; print (t<$3)?t:$3}')
  done
  echo "$b"
}
printf '%-8s %-10s %-10s %s\n' lines prexel cpp ratio
for lines in 50000 200000 800000; do
  src="$work/m$lines.c"
  awk -v n="$lines" 'BEGIN {
    for (i = 0; i < n; i++) printf "#define REG_%d_BIT (1u << %d)\n", i, i % 8;
    for (i = 0; i < n; i += 10) printf "unsigned v%d = REG_%d_BIT;\n", i, i }' > "$src"
  p=$(best "$prexel" "$src" "$work/out.pre")
  c=$(best cpp -P "$src")
  printf '%-8s %-10.3f %-10.3f %.2f\n' "$lines" "$p" "$c" "$(echo "$p $c" | awk '{print $1/$2}')"
done

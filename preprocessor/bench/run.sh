#!/usr/bin/env bash
# Preprocessing benchmark: generates a large C source (at least 200,000 lines,
# heavy macro use, includes nested 40 deep), preprocesses it with prexel and
# with the host's cpp, and prints both times, their ratio and prexel's peak
# memory.
#
#   preprocessor/bench/run.sh [prexel [lines]]
#
# prexel defaults to the release build (build/release/stage/bin/prexel).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
prexel="${1:-$root/build/release/stage/bin/prexel}"
lines="${2:-200000}"
runs=3

[ -x "$prexel" ] || { echo "no prexel at $prexel (build the release preset first)" >&2; exit 1; }
command -v cpp >/dev/null || { echo "no cpp on this machine: nothing to compare with" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/inc"

# Headers h0.h .. h39.h, each including the next, each with its own macros.
depth=40
for ((i = 0; i < depth; i++)); do
  {
    echo "#ifndef H${i}_H"
    echo "#define H${i}_H"
    echo "#define ADD${i}(a, b) ((a) + (b) + ${i})"
    echo "#define MUL${i}(a, b) ((a) * (b))"
    echo "#define SEL${i}(c, a, b) ((c) ? ADD${i}(a, b) : MUL${i}(a, b))"
    echo "#define NAME${i}(x) x##_${i}"
    echo "#define STR${i}(x) #x"
    echo "#define K${i} (${i} << 2)"
    echo "#if K${i} > 40"
    echo "#define BIG${i} 1"
    echo "#else"
    echo "#define BIG${i} 0"
    echo "#endif"
    echo "typedef struct { int a, b; } T${i};"
    echo "#endif"
    # Outside the guard, so that the conditionals do not nest 40 deep.
    if ((i + 1 < depth)); then echo "#include \"h$((i + 1)).h\""; fi
  } > "$work/inc/h$i.h"
done

# The main source: blocks of 20 lines, each using several macros.
awk -v lines="$lines" -v depth="$depth" 'BEGIN {
  print "#include \"h0.h\""
  print "#define MIN(a, b) ((a) < (b) ? (a) : (b))"
  print "#define MAX(a, b) ((a) > (b) ? (a) : (b))"
  print "#define CLAMP(x, lo, hi) MIN(MAX(x, lo), hi)"
  print "#define CAT(a, b) a##b"
  print "#define XCAT(a, b) CAT(a, b)"
  print "#define FIELD(v, hi, lo) (((v) >> (lo)) & ((1U << ((hi) - (lo) + 1)) - 1))"
  n = 7
  for (b = 0; n < lines; b++) {
    k = b % depth
    printf "/* block %d: a comment that the preprocessor removes */\n", b
    printf "int NAME%d(f%d)(int x, int y)\n", k, b
    print "{"
    printf "    int a = SEL%d(x > y, x, y);\n", k
    printf "    int b = CLAMP(ADD%d(a, %d), -%d, %d);\n", k, b % 97, b % 13, 1000 + b
    printf "    int c = FIELD(a ^ b, 7, K%d %% 8);\n", k
    printf "    const char *s = STR%d(block %d);\n", k, b
    printf "    T%d t;\n", k
    printf "#if BIG%d\n", k
    printf "    t.a = MUL%d(a, b) + MAX(c, %d);\n", k, b
    print  "#else"
    printf "    t.a = ADD%d(a, b) - MIN(c, %d);\n", k, b
    print  "#endif"
    printf "    t.b = XCAT(v, %d) + __LINE__;\n", b % 10
    print  "    if (t.a > t.b)"
    printf "        return CLAMP(t.a, 0, %d) + s[0];\n", b
    print  "    return t.b"
    print  "        + MAX(MIN(a, b), MIN(b, c));"
    print  "}"
    print  ""
    n += 20
  }
}' > "$work/main.c"
for v in 0 1 2 3 4 5 6 7 8 9; do sed -i "1i int v$v;" "$work/main.c"; done

echo "source: $(wc -l < "$work/main.c") lines, $(wc -c < "$work/main.c") bytes, includes $depth deep"

best() {  # best wall time of $runs runs of a command, in seconds
  local t best=""
  for ((r = 0; r < runs; r++)); do
    local s e
    s=$(date +%s.%N)
    "$@" > /dev/null
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  echo "$best"
}

cd "$work"
"$prexel" -Iinc main.c - > /dev/null || { echo "prexel failed on the generated source" >&2; exit 1; }
tp=$(best "$prexel" -Iinc main.c -)
tc=$(best cpp -P -undef -std=c89 -nostdinc -Iinc main.c)
printf 'prexel: %.3f s\ncpp:    %.3f s\nratio prexel/cpp: %.2f\n' "$tp" "$tc" "$(echo "$tp / $tc" | bc -l)"
if [ -x /usr/bin/time ]; then
  mem=$(/usr/bin/time -v "$prexel" -Iinc main.c - 2>&1 >/dev/null | awk -F: '/Maximum resident/ { gsub(/ /, "", $2); print $2 }')
  echo "prexel peak memory: ${mem} KiB"
fi

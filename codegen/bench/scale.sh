#!/usr/bin/env bash
# Growth benchmark of the code generator: C programs whose size grows by
# 1x, 4x and 16x in one direction each, built with the staged korrin for a
# large Qel14E chip; for every run it prints genmar's processor time (user +
# system) and peak memory (the largest of its runs in the build), measured
# with /usr/bin/time through a wrapper in a scratch installation.
#
#   codegen/bench/scale.sh [kind...]
#
# kinds (sizes in brackets):
#   const   a pointer that may reach N constant arrays   [312 1250 5000]
#   ram     a pointer that may reach N RAM arrays         [125 500 2000]
#   stmts   one function of N statements                  [2500 10000 40000]
#   blocks  N locals, then N blocks that each read one    [500 2000 8000]
#   depth   a polynomial in Horner form nested N deep,
#           in double, long and int                      [4 8 16 32]
#
# The programs come from the release build by default (set BUILD to another
# build directory): cmake --preset release && cmake --build --preset release
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/release}"
stage="$build/stage"
chip="${CHIP:-QL14EF32}"
[ -x "$stage/bin/korrin" ] || { echo "no korrin at $stage/bin (build the release preset first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "this benchmark needs /usr/bin/time" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
inst="$work/inst"
mkdir -p "$inst/bin"
for d in dat include lib; do ln -s "$stage/$d" "$inst/$d"; done
cp "$stage/bin/korrin" "$inst/bin/korrin"
for p in prexel tov vessik brolk fendrel moskel dravin tavlin morvid zemlor kasvel wexlar; do
  ln -s "$stage/bin/$p" "$inst/bin/$p"
done
cat > "$inst/bin/genmar" <<WRAP
#!/bin/sh
exec /usr/bin/time -a -o "\$QEL_BENCH_LOG" -f "%U %S %M" "$stage/bin/genmar" "\$@"
WRAP
chmod +x "$inst/bin/genmar"

gen() {   # kind n
  python3 - "$1" "$2" <<'PY'
import sys
kind, n = sys.argv[1], int(sys.argv[2])
o = []
if kind in ('const', 'ram'):
    q = 'const ' if kind == 'const' else ''
    for k in range(n):
        o.append(f"{q}unsigned char t{k}[2]" + (" = {%d, %d};" % (k & 255, (k * 7) & 255) if q else ";"))
    o.append(f"{q}unsigned char *p;")
    o.append("unsigned char pick(unsigned int i) {\n    unsigned char s = 0;")
    for k in range(n):
        o.append(f"    if (i == {k}u) {{ p = t{k}; s += p[i & 1]; }}")
    o.append("    return s + p[1];\n}")
    o.append("void main(void) {\n    volatile unsigned char r;\n    r = pick(3);\n}")
elif kind == 'stmts':
    o.append("volatile unsigned char a, b, c;")
    o.append("void main(void) {")
    for k in range(n):
        o.append(f"    a = b + {k & 255}; c ^= a;" if k % 2 else f"    if (a == {k & 255}) b = c;")
    o.append("}")
elif kind == 'blocks':
    o.append("volatile unsigned char a;")
    o.append("void main(void) {")
    for k in range(n):
        o.append(f"    unsigned char v{k} = a;")
    for k in range(n):
        o.append(f"    {{ unsigned char w = v{k}; a = w; }}")
    o.append("}")
elif kind == 'depth':
    for t, one, half in (('double', '1.0', '0.5'), ('long', '1', '3'), ('int', '1', '3')):
        e = half
        for k in range(n):
            e = f"{one} + r * ({e})"
        o.append(f"{t} h_{t}({t} r) {{\n    return {e};\n}}")
    o.append("volatile double d;\nvolatile long l;\nvolatile int i;")
    o.append("void main(void) {\n    d = h_double(d);\n    l = h_long(l);\n    i = h_int(i);\n}")
print("\n".join(o))
PY
}

sizes() {
  case "$1" in
    const) echo 312 1250 5000 ;;
    ram) echo 125 500 2000 ;;
    stmts) echo 2500 10000 40000 ;;
    blocks) echo 500 2000 8000 ;;
    depth) echo 4 8 16 32 ;;
    *) echo "unknown kind $1" >&2; exit 2 ;;
  esac
}

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(const ram stmts blocks depth)
printf '%-7s %7s %9s %11s %s\n' kind N cpu-s peak-KiB status
for kind in "${kinds[@]}"; do
  for n in $(sizes "$kind"); do
    dir="$work/$kind$n"
    mkdir -p "$dir"
    gen "$kind" "$n" > "$dir/t.c"
    export QEL_BENCH_LOG="$dir/log"
    : > "$QEL_BENCH_LOG"
    status=ok
    (cd "$dir" && "$inst/bin/korrin" --chip="$chip" -S t.c > out.txt 2>&1) || status="failed (see korrin's messages)"
    # the largest genmar run of the build (the program's, not the printf engine's)
    read -r cpu mem < <(awk '{ c = $1 + $2; if (c >= best) { best = c; m = $3 } } END { printf "%.2f %d\n", best, m }' "$QEL_BENCH_LOG")
    printf '%-7s %7s %9s %11s %s\n' "$kind" "$n" "$cpu" "$mem" "$status"
  done
done

#!/bin/sh
# Code size of small kernels: the code genmar writes for each C kernel beside
# a version written by hand (kernels/*.as), both for QL14C80. Sizes are
# program words of the kernel's function, counted from its assembly text:
# one word per instruction, with the pseudo-instructions as QL14C80 expands
# them (four pages, four banks: pagesel and banksel 2 words, fcall and ljmp
# 3, nop2 1).
#
# Usage: codegen/bench/run.sh [build directory]   (default build/release)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
bin="$build/stage/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# words <file> <function label>: words from the label to the function's end
# (a "opt stack" line, the next global function label, or the end of file).
words() {
    awk -v f="$2" '
        $0 ~ "^" f ":" { on = 1; next }
        on && /^[ \t]*opt[ \t]+stack/ { exit }
        on && /^_[A-Za-z0-9_]*:/ { exit }
        on && /^[ \t]+[a-z]/ {
            m = $1
            if (m == "global" || m == "psect" || m == "opt" || m == "file" || m == "line" || m == "signat" || m == "ds" || m == "db" || m == "dw" || m == "end") next
            if (m == "pagesel" || m == "banksel") n += 2
            else if (m == "fcall" || m == "ljmp") n += 3
            else n += 1
        }
        END { print n + 0 }' "$1"
}

printf '| kernel | generated (words) | by hand (words) | ratio |\n|---|---|---|---|\n'
for kf in copy:copy checksum:checksum mul8:mul8 state:step add32:add32; do
    k=${kf%%:*}
    f=_${kf#*:}
    hand=$(words "$here/kernels/$k.as" "$f")
    if "$bin/korrin" --chip=QL14C80 -S -o"$work/$k.as" "$here/kernels/$k.c" >"$work/$k.log" 2>&1; then
        gen=$(words "$work/$k.as" "$f")
        ratio=$(awk -v g="$gen" -v h="$hand" 'BEGIN { printf "%.2f", g / h }')
    else
        gen="(no code: $(grep -v '^Zarvo\|^Copyright' "$work/$k.log" | head -n 1))"
        ratio="-"
    fi
    printf '| %s | %s | %s | %s |\n' "$k" "$gen" "$hand" "$ratio"
done

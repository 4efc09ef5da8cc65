#!/bin/sh
# Code size of small kernels: the code genmar writes for each C kernel beside
# a version written by hand (kernels/*.as, for QL14C80: the Qel14 family).
# Sizes are program words of the kernel's function, counted from its
# assembly text: one word per instruction, with the pseudo-instructions as
# the chip expands them:
#   QL14C80  (Qel14, four pages, four banks)  pagesel, banksel 2; fcall, ljmp 3
#   QL12C20  (Qel12, four pages, four banks)  pagesel, banksel 2; fcall, ljmp 3
#   QL14EC13 (Qel14E: movlp, movlb)           pagesel, banksel 1; fcall, ljmp 2
# nop2 and the skip macros (skipz, clrc, ...) are one word each.
#
# The generated column is checked against the linked program: each kernel is
# also built whole, and the function's size the assembler put into the symbol
# file (__size_of_<function>) must equal the count from the text.
#
# Usage: codegen/bench/run.sh [build directory]   (default build/release)
#        KORRIN_OPTS=--opt=none codegen/bench/run.sh    (other compiler options)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
bin=$(cd "$build/stage/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# words <file> <function label> <select words>: the words from the label to
# the function's end label (__end_of_<name>), or to the end of the file for
# the hand versions; only the lines in the function's own psect count (on
# Qel12 the function's entry jump lies in the jump table).
words() {
    awk -v f="$2" -v sel="$3" '
        /^[ \t]*psect[ \t]/ { split($2, a, ","); cur = a[1]; next }
        $0 ~ "^" f ":" { on = 1; home = cur; next }
        on && $0 ~ "__end_of_" { exit }
        on && cur == home && /^[ \t]+[a-z]/ {
            m = $1
            if (m == "global" || m == "psect" || m == "opt" || m == "file" || m == "line" || m == "signat" ||
                m == "ds" || m == "db" || m == "dw" || m == "end" || m == "equ" || m == "set" || m == "dabs") next
            if (m == "pagesel" || m == "banksel") n += sel
            else if (m == "fcall" || m == "ljmp") n += sel + 1
            else n += 1
        }
        END { print n + 0 }' "$1"
}

# generated <chip> <select words> <kernel> <function>: the generated size,
# or "(no code: first message)".
generated() {
    d="$work/$1"
    mkdir -p "$d"
    cp "$here/kernels/$3.c" "$d/"
    if ! (cd "$d" && "$bin/korrin" --chip="$1" ${KORRIN_OPTS:-} -S "$3.c") >"$d/$3.log" 2>&1; then
        echo "(no code: $(grep -v '^Zarvo\|^Copyright' "$d/$3.log" | head -n 1))"
        return
    fi
    n=$(words "$d/$3.as" "$4" "$2")
    # The same count, from the assembler: a difference means that the
    # counting above no longer fits the text genmar writes.
    if (cd "$d" && "$bin/korrin" --chip="$1" ${KORRIN_OPTS:-} --output=intel "$3.c") >"$d/$3.link.log" 2>&1 &&
        [ -f "$d/$3.sym" ]; then
        size=$(awk -v s="__size_of_${4#_}" '$1 == s { print $2 }' "$d/$3.sym")
        if [ -n "$size" ] && [ "$((0x$size))" -ne "$n" ]; then
            echo "run.sh: $1 $3: counted $n words, the assembler made $((0x$size))" >&2
            touch "$work/mismatch"
        fi
    fi
    echo "$n"
}

printf '| kernel | QL14C80 generated | by hand (Qel14) | ratio | QL12C20 generated | QL14EC13 generated |\n'
printf '|---|---|---|---|---|---|\n'
for kf in copy:copy checksum:checksum mul8:mul8 state:step add32:add32; do
    k=${kf%%:*}
    f=_${kf#*:}
    hand=$(words "$here/kernels/$k.as" "$f" 2)
    gen=$(generated QL14C80 2 "$k" "$f")
    case $gen in
    [0-9]*) ratio=$(awk -v g="$gen" -v h="$hand" 'BEGIN { printf "%.2f", g / h }') ;;
    *) ratio="-" ;;
    esac
    gen12=$(generated QL12C20 2 "$k" "$f")
    gen14e=$(generated QL14EC13 1 "$k" "$f")
    printf '| %s | %s | %s | %s | %s | %s |\n' "$k" "$gen" "$hand" "$ratio" "$gen12" "$gen14e"
done
[ ! -f "$work/mismatch" ]

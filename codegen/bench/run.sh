#!/bin/sh
# Code size of small kernels: the code korrin makes of each C kernel
# (kernels/*.c) beside a version written by hand for each family
# (kernels/<family>/*.as), on one chip of each family:
#   QL12B10  (Qel12, two pages, two banks)     pagesel, banksel 1; fcall, ljmp 2
#   QL14C80  (Qel14, four pages, four banks)   pagesel, banksel 2; fcall, ljmp 3
#   QL14EA4  (Qel14E, one page, four banks)    pagesel 0, banksel 1; fcall, ljmp 1
# Sizes are program words counted from the assembly text: one word per
# instruction, the pseudo-instructions as the chip expands them; nop2 and
# the skip macros (skipz, clrc, ...) are one word each. The generated code is
# the assembly korrin writes with -S, which is the assembler's optimised text
# when the options optimise assembly.
#
# A generated kernel counts its function (only the lines in the function's
# own psect: on Qel12 its entry jump lies in the jump table), the interrupt
# entry code for an interrupt function, and every C library routine it calls
# (directly or through others), by the routine's size in the symbol file. The
# kernel is also built whole, and the script fails when the function's count
# differs from the size the assembler put into the symbol file
# (__size_of_<function>). A hand version counts from its label to the end of
# its file, or to a ";;data" line (constant tables that the generated code
# keeps as data, not counted). Every hand version is assembled for its chip,
# and the script fails when one does not assemble.
#
# Usage: codegen/bench/run.sh [build directory]   (default build/release)
#        KORRIN_OPTS=--opt=none codegen/bench/run.sh    (other compiler options)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
bin=$(cd "$build/stage/bin" && pwd)
ini=$(cd "$build/stage/dat" && pwd)/korrin.ini
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# words <file> <function label> <pagesel words> <banksel words> [all]:
# the words from the label to the function's end label (__end_of_<name>),
# or to the end of the file or a ";;data" line for the hand versions; only
# the lines in the function's own psect count unless "all" is given. The
# label "interrupt_function" counts up to the next psect line.
words() {
    awk -v f="$2" -v ps="$3" -v bs="$4" -v all="${5:-}" '
        /^;;data/ { if (on) exit }
        /^[ \t]*psect[ \t]/ { split($2, a, ","); cur = a[1]; if (f == "interrupt_function" && on) exit; next }
        $0 ~ "^" f ":" { on = 1; home = cur; next }
        on && $0 ~ "__end_of_" { exit }
        on && (all != "" || cur == home) && /^[ \t]+[a-z]/ {
            m = tolower($1)
            if (m == "global" || m == "psect" || m == "opt" || m == "file" || m == "line" || m == "signat" ||
                m == "ds" || m == "db" || m == "dw" || m == "end" || m == "equ" || m == "set" || m == "dabs" ||
                $2 == "set" || $2 == "equ") next
            if (m == "pagesel") n += ps
            else if (m == "banksel") n += bs
            else if (m == "fcall" || m == "ljmp") n += ps + 1
            else n += 1
        }
        END { print n + 0 }' "$1"
}

# callees <file> <function label>: the targets of its calls.
callees() {
    awk -v f="$2" '
        /^[ \t]*psect[ \t]/ { split($2, a, ","); cur = a[1]; next }
        $0 ~ "^" f ":" { on = 1; home = cur; next }
        on && $0 ~ "__end_of_" { exit }
        on && cur == home && (tolower($1) == "fcall" || tolower($1) == "call") { print $2 }' "$1" | sort -u
}

# generated <chip> <pagesel words> <banksel words> <kernel> <function>: the
# generated size, or "-" with the first message in $work/notes.
generated() {
    d="$work/$1"
    mkdir -p "$d"
    cp "$here/kernels/$4.c" "$d/"
    if ! (cd "$d" && "$bin/korrin" --chip="$1" ${KORRIN_OPTS:-} -S "$4.c") >"$d/$4.log" 2>&1; then
        echo "$1 $4: $(grep -v '^Zarvo\|^Copyright' "$d/$4.log" | head -n 1)" >>"$work/notes"
        echo "-"
        return
    fi
    own=$(words "$d/$4.as" "$5" "$2" "$3")
    n=$own
    # The entry code at the vector, when it jumps to the function (when the
    # function itself follows it there, its own count holds it).
    if [ "$5" = _isr ] && grep -q "ljmp[[:space:]]*_isr" "$d/$4.as"; then
        n=$((n + $(words "$d/$4.as" interrupt_function "$2" "$3" all)))
    fi
    # The same count, from the assembler: a difference means that the
    # counting above no longer fits the text. (The whole build goes into a
    # directory of its own: it leaves the code generator's text, before the
    # assembler optimised it, under the kernel's name.)
    w="$d/whole-$4"
    mkdir -p "$w"
    cp "$here/kernels/$4.c" "$w/"
    if ! (cd "$w" && "$bin/korrin" --chip="$1" ${KORRIN_OPTS:-} --output=intel "$4.c") >"$w/$4.link.log" 2>&1 ||
        [ ! -f "$w/$4.sym" ]; then
        echo "run.sh: $1 $4: the whole build failed" >&2
        touch "$work/mismatch"
        echo "$n"
        return
    fi
    size=$(awk -v s="__size_of_${5#_}" '$1 == s { print $2 }' "$w/$4.sym")
    if [ -n "$size" ] && [ "$((0x$size))" -ne "$own" ]; then
        echo "run.sh: $1 $4: counted $own words, the assembler made $((0x$size))" >&2
        touch "$work/mismatch"
    fi
    # The C library routines it calls, each once.
    seen=" "
    todo=$(callees "$d/$4.as" "$5")
    while [ -n "$todo" ]; do
        next=""
        for r in $todo; do
            # A Qel12 call goes through the routine's entry jump.
            r=${r#entry_}
            case $seen in *" $r "*) continue ;; esac
            seen="$seen$r "
            rs=$(awk -v s="__size_of_${r#_}" '$1 == s { print $2 }' "$w/$4.sym")
            [ -n "$rs" ] || continue
            n=$((n + 0x$rs))
            next="$next $(callees "$d/$4.as" "$r")"
        done
        todo=$next
    done
    echo "$n"
}

# hand <chip> <family> <pagesel words> <banksel words> <kernel> <function>:
# the hand version's size after it assembled, or "-" when there is none.
hand() {
    f="$here/kernels/$2/$5.as"
    if [ ! -f "$f" ]; then
        echo "-"
        return
    fi
    if ! "$bin/vessik" --chip="$1" -C"$ini" -o"$work/$2-$5.obj" "$f" >"$work/$2-$5.log" 2>&1; then
        echo "run.sh: $f does not assemble for $1:" >&2
        cat "$work/$2-$5.log" >&2
        touch "$work/mismatch"
    fi
    words "$f" "$6" "$3" "$4" all
}

ratio() {
    case "$1$2" in
    *-*) echo "-" ;;
    *) awk -v g="$1" -v h="$2" 'BEGIN { printf "%.2f", g / h }' ;;
    esac
}

chips="QL12B10:qel12:1:1 QL14C80:qel14:2:2 QL14EA4:qel14e:0:1"
kernels="copy:copy checksum:checksum mul8:mul8 state:step add32:add32 bytesum:bytesum add16:add16
copy16:copy16 crc8:crc8 portbit:portbit mul88:mul88 intcount:isr machine:machine"

printf '| kernel |'
for c in $chips; do printf ' %s generated | by hand | ratio |' "${c%%:*}"; done
printf '\n|---|'
for c in $chips; do printf -- '---|---|---|'; done
printf '\n'
for kf in $kernels; do
    k=${kf%%:*}
    f=_${kf#*:}
    printf '| %s |' "$k"
    for c in $chips; do
        chip=${c%%:*}
        rest=${c#*:}
        fam=${rest%%:*}
        rest=${rest#*:}
        ps=${rest%%:*}
        bs=${rest#*:}
        g=$(generated "$chip" "$ps" "$bs" "$k" "$f")
        h=$(hand "$chip" "$fam" "$ps" "$bs" "$k" "$f")
        r=$(ratio "$g" "$h")
        printf ' %s | %s | %s |' "$g" "$h" "$r"
        if [ "$r" != "-" ]; then echo "$chip $g $h $r" >>"$work/totals"; fi
    done
    printf '\n'
done
# Per family: all generated words over all hand words, and the largest ratio.
printf '| all kernels |'
for c in $chips; do
    chip=${c%%:*}
    awk -v c="$chip" '$1 == c { g += $2; h += $3; if ($4 > m) m = $4 }
        END { printf " %d | %d | %.2f (highest %.2f) |", g, h, h ? g / h : 0, m }' "$work/totals"
done
printf '\n'
if [ -f "$work/notes" ]; then
    echo
    sed 's/^/no code: /' "$work/notes"
fi
[ ! -f "$work/mismatch" ]

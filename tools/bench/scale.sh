#!/usr/bin/env bash
# Growth benchmark of the assembler, the librarian and the linker: inputs that grow by
# 1x, 4x and 16x in one direction each; for every run it prints the
# processor time (user + system) and the peak memory, measured with
# /usr/bin/time.
#
#   tools/bench/scale.sh [kind...]
#
# kinds (sizes in brackets):
#   psects   vessik: N psects of one instruction each        [2000 8000 32000]
#   blank    vessik: N blank lines (1 byte each)              [400000 1600000 6400000]
#   members  zemlor: a library of N members replaced whole,
#            then ordered back to front                       [100 400 1600]
#   nofit    brolk: a chain of N psects, each chained to the one
#            before, whose last psect is larger than its class
#            (every psect refused, message 1347)             [500 2000 8000]
#   aligned  brolk: N one-word psects of one class at reloc=4,
#            each leaving a gap no later one fits in        [500 2000 8000]
#   alignfit brolk: a chain of N psects like nofit, whose last
#            psect is small but at an alignment no free range
#            of its class has room at (every psect refused) [500 2000 8000]
#   bounds   brolk: a chain of N one-word psects whose last is
#            longer than the block its parent's boundary leaves
#            (its parent alone is of a class with -S boundary 10h;
#            every psect above it refused, 1347)            [500 2000 8000]
#   together brolk: a chain of N one-word psects whose last two
#            take 12000h words each of a class of 20000h: each
#            fits alone, not together (every psect but the
#            last refused, 1347)                          [500 2000 8000]
#   crowd    brolk: a chain of N one-word psects whose last two
#            (9 words each) are chained to one psect of a class
#            with -S boundary 10h: each fits in the block its
#            parent's boundary leaves, the two with their
#            parent do not (every psect above them refused)  [500 2000 8000]
#   pairs    brolk: a spine of N psects, each with a one-word
#            psect and the next of the spine chained to it; the
#            head takes 10000h words of class CODE, the last of
#            the spine 18000h of class DATA over the same memory
#            (the head refused, 1347)                      [500 2000 8000]
#   packed   brolk: a chain of N one-word psects whose last three
#            (5000h words each) are of a class of two ranges of
#            8000h: each fits a range and the three fit the sum,
#            no range holds two (every psect above them and the
#            first of them refused, 1347)                 [500 2000 8000]
#   waste    brolk: a chain of N one-word psects whose last three
#            (5000h words each at reloc=8000h) are of the class
#            of 1-17FFFh: the three fit the sum, but only two
#            aligned links leave room (every psect above them and
#            the first of them refused, 1347)             [500 2000 8000]
#   block    brolk: a chain of N one-word psects whose last two
#            (6 words each, of a class of two ranges of 7 words)
#            are chained to one psect of a class of one block
#            of 10h (-S boundary 10h): the two, of the class with
#            less room, are placed first, one in each range, and
#            no block of their parent holds both (every psect
#            above them refused, 1347)                    [500 2000 8000]
#   window   brolk: block with the chain in space 1 (placed first):
#            the two fit the sums of the block, but no 10h words
#            of their class's ranges hold both             [500 2000 8000]
#
# The programs come from the release build by default (set BUILD to another
# build directory): cmake --preset release && cmake --build --preset release
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/release}"
stage="$build/stage"
chip="${CHIP:-QL14EF32}"
[ -x "$stage/bin/vessik" ] || { echo "no vessik at $stage/bin (build the release preset first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "this benchmark needs /usr/bin/time" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
vessik=("$stage/bin/vessik" "-C$stage/dat/korrin.ini" "--chip=$chip")

measure() {   # label n command...
  local label="$1" n="$2"
  shift 2
  local status=ok
  /usr/bin/time -o "$work/time.txt" -f '%U %S %M' "$@" > "$work/out.txt" 2>&1 || status="failed: $(head -c 200 "$work/out.txt")"
  read -r u s m < "$work/time.txt"
  printf '%-16s %8s %9s %11s %s\n' "$label" "$n" "$(awk "BEGIN { printf \"%.2f\", $u + $s }")" "$m" "$status"
}

sizes() {
  case "$1" in
    psects) echo 2000 8000 32000 ;;
    blank) echo 400000 1600000 6400000 ;;
    members) echo 100 400 1600 ;;
    nofit|aligned|alignfit|bounds|together|crowd|pairs|packed|waste|block|window) echo 500 2000 8000 ;;
    *) echo "unknown kind $1" >&2; exit 2 ;;
  esac
}

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(psects blank members nofit aligned alignfit bounds together crowd pairs packed waste block window)
printf '%-16s %8s %9s %11s %s\n' run N cpu-s peak-KiB status
for kind in "${kinds[@]}"; do
  for n in $(sizes "$kind"); do
    d="$work/$kind$n"
    mkdir -p "$d"
    case "$kind" in
      psects)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"
          for (k = 0; k < n; k++) printf "\tpsect p%d,class=CODE,delta=2\nf%d:\treturn\n", k, k }' > "$d/t.as"
        measure "vessik psects" "$n" "${vessik[@]}" "-o$d/t.obj" "$d/t.as" ;;
      blank)
        awk -v n="$n" -v chip="$chip" 'BEGIN { print "\tprocessor " chip; for (k = 0; k < n; k++) print ""; print "\tend" }' > "$d/t.as"
        measure "vessik blank" "$n" "${vessik[@]}" "-o$d/t.obj" "$d/t.as" ;;
      members)
        printf '\tprocessor %s\n\tglobal _g\n\tpsect text,class=CODE,delta=2\n_g:\treturn\n' "$chip" > "$d/m.as"
        "${vessik[@]}" "-o$d/m.obj" "$d/m.as"
        files=()
        for ((k = 0; k < n; k++)); do cp "$d/m.obj" "$d/m$k.obj"; files+=("m$k.obj"); done
        (cd "$d" && "$stage/bin/zemlor" r l.lib "${files[@]}")
        cd "$d"
        measure "zemlor replace" "$n" "$stage/bin/zemlor" r l.lib "${files[@]}"
        reversed=()
        for ((k = n - 1; k >= 0; k--)); do reversed+=("m$k.obj"); done
        measure "zemlor order" "$n" "$stage/bin/zemlor" o l.lib "${reversed[@]}"
        cd - > /dev/null ;;
      nofit)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect p0,class=CODE,delta=2\n\treturn"
          for (k = 1; k < n; k++) printf "\tpsect p%d,class=CODE,delta=2,with=p%d\n\t%s\n", k, k - 1, k < n - 1 ? "return" : "ds 30000h" }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        # brolk fails the link (1347 for every psect): the status says nothing here.
        measure "brolk nofit" "$n" sh -c '"$0" --emax=100000 -ACODE=0-1FFFFh -o"$1/l.obj" "$1/t.obj"; true' \
          "$stage/bin/brolk" "$d" ;;
      aligned)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"
          for (k = 0; k < n; k++) printf "\tpsect p%d,class=CODE,delta=2,reloc=4\n\treturn\n", k }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        measure "brolk aligned" "$n" "$stage/bin/brolk" -ACODE=0-1FFFFh -o"$d/l.obj" "$d/t.obj" ;;
      alignfit)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect p0,class=CODE,delta=2\n\treturn"
          for (k = 1; k < n; k++) printf "\tpsect p%d,class=CODE,delta=2,with=p%d%s\n\treturn\n", k, k - 1, k < n - 1 ? "" : ",reloc=8000h" }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        # brolk fails the link (1347 for every psect): the status says nothing here.
        measure "brolk alignfit" "$n" sh -c '"$0" --emax=100000 -ACODE=1-7FFFh -o"$1/l.obj" "$1/t.obj"; true' \
          "$stage/bin/brolk" "$d" ;;
      bounds)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect p0,class=CODE,delta=2\n\treturn"
          for (k = 1; k < n - 2; k++) printf "\tpsect p%d,class=CODE,delta=2,with=p%d\n\treturn\n", k, k - 1
          printf "\tpsect p%d,class=BND,delta=2,with=p%d\n\treturn\n", n - 2, n - 3
          printf "\tpsect p%d,class=CODE,delta=2,with=p%d\n\tds 100h\n", n - 1, n - 2 }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        measure "brolk bounds" "$n" sh -c '"$0" --emax=100000 -ACODE=0-1FFFFh -ABND=0-1FFFFh -SBND=10h -o"$1/l.obj" "$1/t.obj"; true' \
          "$stage/bin/brolk" "$d" ;;
      together)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect p0,class=CODE,delta=2\n\treturn"
          for (k = 1; k < n; k++) printf "\tpsect p%d,class=CODE,delta=2,with=p%d\n\t%s\n", k, k - 1, k < n - 2 ? "return" : "ds 12000h" }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        # brolk fails the link (1347 for every psect but the last): the status says nothing here.
        measure "brolk together" "$n" sh -c '"$0" --emax=100000 -ACODE=0-1FFFFh -o"$1/l.obj" "$1/t.obj"; true' \
          "$stage/bin/brolk" "$d" ;;
      crowd)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect p0,class=CODE,delta=2\n\treturn"
          for (k = 1; k < n - 2; k++) printf "\tpsect p%d,class=CODE,delta=2,with=p%d\n\treturn\n", k, k - 1
          printf "\tpsect p%d,class=BND,delta=2,with=p%d\n\treturn\n", n - 2, n - 3
          printf "\tpsect p%d,class=CODE,delta=2,with=p%d\n\tds 9\n", n - 1, n - 2
          printf "\tpsect q,class=CODE,delta=2,with=p%d\n\tds 9\n", n - 2 }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        measure "brolk crowd" "$n" sh -c '"$0" --emax=100000 -ACODE=0-1FFFFh -ABND=0-1FFFFh -SBND=10h -o"$1/l.obj" "$1/t.obj"; true' \
          "$stage/bin/brolk" "$d" ;;
      pairs)
        awk -v n="$n" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect s0,class=CODE,delta=2\n\tds 10000h"
          for (k = 1; k < n; k++) printf "\tpsect l%d,class=DATA,delta=2,with=s%d\n\treturn\n\tpsect s%d,class=DATA,delta=2,with=s%d\n\t%s\n",
            k, k - 1, k, k - 1, k < n - 1 ? "return" : "ds 18000h" }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        # brolk fails the link (1347 for the head): the status says nothing here.
        measure "brolk pairs" "$n" sh -c '"$0" --emax=100000 -ACODE=0-1FFFFh -ADATA=0-1FFFFh -o"$1/l.obj" "$1/t.obj"; true' \
          "$stage/bin/brolk" "$d" ;;
      packed|waste)
        # The three large psects: of class BIG in packed, at reloc=8000h in waste.
        awk -v n="$n" -v kind="$kind" 'BEGIN { print "\tprocessor '"$chip"'"; print "\tpsect p0,class=CODE,delta=2\n\treturn"
          for (k = 1; k < n; k++) {
            big = k >= n - 3
            printf "\tpsect p%d,class=%s,delta=2,with=p%d%s\n\t%s\n", k, big && kind == "packed" ? "BIG" : "CODE", k - 1,
              big && kind == "waste" ? ",reloc=8000h" : "", big ? "ds 5000h" : "return" } }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        # brolk fails the link (1347 for every psect but the last two): the status says nothing here.
        if [ "$kind" = packed ]; then ranges=(-ACODE=0-0FFFFh -ABIG=10000h-17FFFh,18000h-1FFFFh)
        else ranges=(-ACODE=1-17FFFh); fi
        measure "brolk $kind" "$n" sh -c 'b="$0" d="$1"; shift; "$b" --emax=100000 "$@" -o"$d/l.obj" "$d/t.obj"; true' \
          "$stage/bin/brolk" "$d" "${ranges[@]}" ;;
      block|window)
        # window: the chain down to the psect with the boundary in space 1.
        awk -v n="$n" -v s="$([ "$kind" = window ] && echo ",space=1")" 'BEGIN { print "\tprocessor '"$chip"'"
          printf "\tpsect p0,class=CODE%s,delta=2\n\treturn\n", s
          for (k = 1; k < n - 2; k++) printf "\tpsect p%d,class=CODE%s,delta=2,with=p%d\n\treturn\n", k, s, k - 1
          printf "\tpsect p%d,class=BND%s,delta=2,with=p%d\n\treturn\n", n - 2, s, n - 3
          printf "\tpsect p%d,class=GAP,delta=2,with=p%d\n\tds 6\n", n - 1, n - 2
          printf "\tpsect q,class=GAP,delta=2,with=p%d\n\tds 6\n", n - 2 }' > "$d/t.as"
        "${vessik[@]}" "-o$d/t.obj" "$d/t.as"
        measure "brolk $kind" "$n" sh -c '"$0" --emax=100000 -ACODE=0-0FFFFh -ABND=10000h-1000Fh -SBND=10h \
          -AGAP=10001h-10007h,10100h-10106h -o"$1/l.obj" "$1/t.obj"; true' "$stage/bin/brolk" "$d" ;;
    esac
  done
done

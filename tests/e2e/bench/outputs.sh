#!/usr/bin/env bash
# Builds every end-to-end program (tests/e2e/programs/*.c, with the further
# inputs its header names) for QL14C80, QL14EC13 and QL12C20, optimised and
# not, and keeps what each build writes (assembly, listing, HEX image, symbol
# and debug files, korrin's messages and status) under OUTDIR, so that two
# builds of the toolchain can be compared:
#
#   tests/e2e/bench/outputs.sh /tmp/before            # with build/release
#   (change, rebuild)
#   tests/e2e/bench/outputs.sh /tmp/after
#   diff -r /tmp/before /tmp/after && echo identical
#
# BUILD picks another build directory; JOBS the number of builds run at once
# (4 by default); CHIPS another list of chips.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD:-$root/build/release}"
korrin="$build/stage/bin/korrin"
programs="$root/tests/e2e/programs"
out="${1:?usage: outputs.sh OUTDIR}"
[ -x "$korrin" ] || { echo "no korrin at $korrin (build the release preset first)" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

one() {
  local program="$1" chip="$2" opt="$3"
  local name dir with options extra args=()
  name="$(basename "$program" .c)"
  dir="$out/$chip-$opt/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$program" "$dir/"
  cp "$programs"/*.h "$dir/" 2>/dev/null || true
  with="$(sed -n '1,/\*\//s/.*with=\([^ ]*\).*/\1/p' "$program" | head -n 1)"
  options="$(sed -n '1,/\*\//s/.*options=\([^ ]*\).*/\1/p' "$program" | head -n 1)"
  args=(--chip="$chip" --output=intel)
  [ -z "$options" ] || IFS=, read -r -a extra <<< "$options"
  [ -z "$options" ] || args+=("${extra[@]}")
  [ "$opt" = opt ] || args+=(--opt=none)
  args+=("$name.c")
  if [ -n "$with" ]; then
    local f
    IFS=, read -r -a files <<< "$with"
    for f in "${files[@]}"; do
      mkdir -p "$dir/$(dirname "$f")"
      cp "$programs/$f" "$dir/$f"
      args+=("$f")
    done
  fi
  local status=0
  (cd "$dir" && "$korrin" -S "${args[@]}" > /dev/null 2> /dev/null) || true
  (cd "$dir" && "$korrin" "${args[@]}" > messages.txt 2>&1) || status=$?
  echo "$status" > "$dir/status.txt"
  # The names of korrin's scratch files change from run to run.
  (cd "$dir" && for f in ./*.as ./*.lst ./*.sym ./*.sdb messages.txt; do
     [ -f "$f" ] && sed -i 's|/tmp/qel[A-Za-z0-9]\{6\}|<scratch>|g' "$f"
   done; true)
  # Only what the build wrote counts: the sources and headers go again.
  (cd "$dir" && rm -f ./*.h "$name.c" && rm -f ./*.obj ./*.rlf ./*.pre ./*.tov ./*.hxl)
  if [ -n "$with" ]; then
    for f in "${files[@]}"; do rm -f "$dir/$f"; done
  fi
}
export -f one
export out programs korrin

for chip in ${CHIPS:-QL14C80 QL14EC13 QL12C20}; do
  for opt in opt noopt; do
    for p in "$programs"/*.c; do echo "$p $chip $opt"; done
  done
done | xargs -P "${JOBS:-4}" -n 3 bash -c 'one "$0" "$1" "$2"'
echo "outputs under $out"

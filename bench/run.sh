#!/usr/bin/env bash
# The conversion benchmark: builds the tool, generates its sheets and prints, for every run
# and shape, the wall time and its ratio to `cp SHEET OUT` (the same bytes read and written
# once, the floor a user compares with), on every processor the process may use and then
# under taskset to two of them, with the peak memory as a multiple of the sheet's size.
#
# Each run is paired with a cp of the same sheet just before it, and the pairs are taken in
# turn, so that a machine busy with other work slows both alike; the ratio shown is the
# median over the pairs, and the time the median of the run's own times.
#
# Usage: bench/run.sh [RUNS]   (RUNS pairs per row, 5 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
runs=${1:-5}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF \
  -DKORVANE_BENCHMARKS=ON >/dev/null
cmake --build "$build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool="$build/qel-korvane"
measure="$build/measure"
mkdir -p "$work/out"

"$build/make_sheet" "$work/sheet.csv" 200000 8
"$build/make_metrics" "$work/sheet.csv" "$work/font.bin"
"$build/make_sheet" "$work/short.csv" 1000000 8 5
"$build/make_sheet" "$work/tall.csv" 2000000 1
cat "$work"/*.csv >/dev/null  # warm the page cache

# The processors the process may use, and the first two of them for the two-core rows.
all=$(taskset -pc $$ | sed 's/.*: //')
two=$(tr ',' '\n' <<<"$all" | awk -F- '{for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c}' |
  head -n 2 | paste -sd, -)

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# pairs SHEET PREFIX... -- TOOL-ARGS...: "seconds ratio peak-KiB" over the pairs.
pairs() {
  local sheet=$1
  shift
  local prefix=()
  while [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  shift
  local times=() ratios=() peaks=() c t m
  for ((i = 0; i < runs; ++i)); do
    # Each command writes new files and starts with no dirty pages left by the one before:
    # the system's writing them back, or freeing an earlier copy's blocks, would slow
    # whichever command met it.
    rm -f "$work/copy.csv"
    sync
    read -r c _ < <("${prefix[@]}" "$measure" cp "$sheet" "$work/copy.csv")
    rm -rf "$work/out" && mkdir "$work/out"  # every output is written, none found unchanged
    sync
    read -r t m < <("${prefix[@]}" "$measure" "$tool" "$@" 2>/dev/null | tail -n 1)
    times+=("$t")
    ratios+=("$(awk -v t="$t" -v c="$c" 'BEGIN {print t / c}')")
    peaks+=("$m")
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${ratios[@]}" | median)" \
    "$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)"
}

cpus=$(nproc)
printf '%-50s %22s %22s %12s\n' "run (sheet size)" "$cpus CPUs: time, x cp" \
  "2 CPUs: time, x cp" "peak/sheet"
row() {  # NAME SHEET TOOL-ARGS...
  local name=$1 sheet=$2
  shift 2
  local size
  size=$(stat -c %s "$sheet")
  read -r t1 r1 m1 < <(pairs "$sheet" -- "$@")
  read -r t2 r2 m2 < <(pairs "$sheet" taskset -c "$two" -- "$@")
  local peak=$m1
  [ "$m2" -gt "$peak" ] && peak=$m2
  awk -v n="$name" -v mb="$(awk -v s="$size" 'BEGIN {printf "%.0f", s / 1e6}')" \
    -v t1="$t1" -v r1="$r1" -v t2="$t2" -v r2="$r2" -v m="$peak" -v s="$size" 'BEGIN {
      printf "%-50s %12.3f s %6.2fx %12.3f s %6.2fx %11.2f\n",
        n " (" mb " MB)", t1, r1, t2, r2, m * 1024 / s }'
}
row "binary (default)" "$work/sheet.csv" -o "$work/out" "$work/sheet.csv"
row "source (-s)" "$work/sheet.csv" -s -o "$work/out" "$work/sheet.csv"
row "indexed (-m)" "$work/sheet.csv" -m "$work/font.bin" -o "$work/out" "$work/sheet.csv"
row "binary, 1,000,000 x 8 texts of 5 bytes" "$work/short.csv" -o "$work/out" "$work/short.csv"
row "binary, 2,000,000 x 1" "$work/tall.csv" -o "$work/out" "$work/tall.csv"
echo "processors: all = $all, two = $two; $runs pairs per row"

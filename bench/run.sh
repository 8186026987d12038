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
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
runs=${1:-5}

bench_build
bench_work
tool="$build/qel-korvane"
bench_sheets
bench_processors

# pairs SHEET PREFIX... -- TOOL-ARGS...: "seconds ratio peak-KiB" over the pairs.
pairs() {
  local sheet=$1
  shift
  local prefix=()
  while [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  shift
  local times=() ratios=() peaks=() c r t m
  for ((i = 0; i < runs; ++i)); do
    rm -f "$work/copy.csv"  # the copy, too, writes a new file after a sync
    sync
    read -r c _ < <("${prefix[@]}" "$measure" cp "$sheet" "$work/copy.csv")
    r=$(bench_tool "${prefix[@]}" -- "$tool" "$@") || exit 1
    read -r t m <<<"$r"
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
# The same sheets as spreadsheets, where the build reads them; each row's "x cp" is to a copy
# of its own, smaller, file, so the CSV rows are the ones to set them against.
if [ -x "$build/make_workbook" ]; then
  "$build/make_sheet" "$work/game.csv" 5000 10
  "$build/make_workbook" "$work/sheet.csv" "$work/sheet.xlsx"
  "$build/make_workbook" "$work/sheet.csv" "$work/sheet.ods"
  "$build/make_workbook" "$work/game.csv" "$work/game.xlsx"
  row "binary, the first sheet as .xlsx" "$work/sheet.xlsx" -o "$work/out" "$work/sheet.xlsx"
  row "binary, the first sheet as .ods" "$work/sheet.ods" -o "$work/out" "$work/sheet.ods"
  row "binary, 5,000 x 10" "$work/game.csv" -o "$work/out" "$work/game.csv"
  row "binary, 5,000 x 10 as .xlsx" "$work/game.xlsx" -o "$work/out" "$work/game.xlsx"
fi
echo "processors: all = $all, two = $two; $runs pairs per row"

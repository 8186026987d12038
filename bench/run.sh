#!/usr/bin/env bash
# The conversion benchmark: builds the tool, generates its sheets and prints, for every run
# and shape, on every processor the process may use and then under taskset to two of them:
# the run's wall time and processor time (user + system), its ratio to a copy of the sheet
# (`cat SHEET > NEW`: the same bytes read and written once into a new file, the floor a
# user compares with), the machine's load average as the row began and ended, and the peak
# memory as a multiple of the sheet's size. A last row times the floor of a conversion on
# the 2 MB sheet: a program that only reads the sheet into memory of its own and writes a
# file of the outputs' size. docs/benchmark.md explains the method and the columns.
#
# Each run is paired with a copy of the same sheet just before it, both writing a new file
# after a sync, and the pairs are taken in turn, so that a machine busy with other work
# slows both alike; the ratio shown is the median over the pairs, with the smallest and
# largest beside it, and the times are the medians of the run's own.
#
# Usage: bench/run.sh [RUNS]   (RUNS pairs per row, 7 by default; the floor takes 5 times as
# many)
set -euo pipefail
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
runs=${1:-7}
[[ $runs =~ ^[1-9][0-9]*$ ]] || {
  echo "usage: bench/run.sh [RUNS]" >&2
  exit 2
}

bench_build
bench_work
# KORVANE_BENCH_TOOL times another build of the tool (a saved executable) on the same sheets.
tool="${KORVANE_BENCH_TOOL:-$build/qel-korvane}"
"$build/make_sheet" "$work/game.csv" 5000 10
bench_sheets
bench_processors

# A load average above this marks a row as measured under load.
busy=2

load() { cut -d ' ' -f 1 /proc/loadavg; }

# pairs COUNT SHEET PREFIX... -- PROGRAM ARGS...: "wall cpu ratio lowest highest peak-KiB"
# over COUNT pairs of a synced copy of SHEET and then a run of PROGRAM.
pairs() {
  local count=$1 sheet=$2
  shift 2
  local prefix=()
  while [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  shift
  local walls=() cpus=() ratios=() peak=0 c r t m u
  for ((i = 0; i < count; ++i)); do
    rm -f "$work/copy.csv"  # the copy, too, writes a new file after a sync
    sync
    read -r c _ < <("${prefix[@]}" "$measure" -o "$work/copy.csv" cat "$sheet" | tail -n 1)
    r=$(bench_tool "${prefix[@]}" -- "$@") || exit 1
    read -r t m u <<<"$r"
    walls+=("$t")
    cpus+=("$u")
    ratios+=("$(awk -v t="$t" -v c="$c" 'BEGIN {print t / c}')")
    peak=$((m > peak ? m : peak))
  done
  local sorted
  sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)" \
    "$(median <<<"$sorted") $(head -n 1 <<<"$sorted") $(tail -n 1 <<<"$sorted") $peak"
}

printf '%-52s %5s %9s %9s %24s %11s %6s\n' "run (sheet size)" "CPUs" "wall" "user+sys" \
  "x copy: median (range)" "load avg" "peak"
# line NAME CPUS SHEET-BYTES LOAD-BEFORE LOAD-AFTER RESULT
line() {
  local t u r lo hi m
  read -r t u r lo hi m <<<"$6"
  awk -v n="$1" -v c="$2" -v s="$3" -v l0="$4" -v l1="$5" -v t="$t" -v u="$u" -v r="$r" \
    -v lo="$lo" -v hi="$hi" -v m="$m" -v busy="$busy" 'BEGIN {
      mark = (l0 > busy || l1 > busy) ? " *" : ""
      printf "%-52s %5s %7.1f ms %7.1f ms %7.2fx (%5.2f-%5.2f) %5.1f-%-5.1f %5.2fx%s\n",
        n, c, t * 1000, u * 1000, r, lo, hi, l0, l1, m * 1024 / s, mark }'
}
# row NAME SHEET PROGRAM ARGS...: the row on every processor and on two; COUNT pairs each,
# RUNS unless set.
row() {
  local name=$1 sheet=$2
  shift 2
  local size l0 l1 r
  size=$(stat -c %s "$sheet")
  name="$name ($(awk -v s="$size" 'BEGIN {printf "%.0f", s / 1e6}') MB)"
  for cpus in all two; do
    l0=$(load)
    if [ "$cpus" = all ]; then
      r=$(pairs "${count:-$runs}" "$sheet" -- "$@") || exit 1
      line "$name" "$(nproc)" "$size" "$l0" "$(load)" "$r"
    else
      r=$(pairs "${count:-$runs}" "$sheet" taskset -c "$two" -- "$@") || exit 1
      line "" 2 "$size" "$l0" "$(load)" "$r"
    fi
  done
}
row "binary (default)" "$work/sheet.csv" "$tool" -o "$work/out" "$work/sheet.csv"
row "source (-s)" "$work/sheet.csv" "$tool" -s -o "$work/out" "$work/sheet.csv"
row "indexed (-m)" "$work/sheet.csv" "$tool" -m "$work/font.bin" -o "$work/out" \
  "$work/sheet.csv"
row "binary, 1,000,000 x 8 texts of 5 bytes" "$work/short.csv" "$tool" -o "$work/out" \
  "$work/short.csv"
row "binary, 2,000,000 x 1" "$work/tall.csv" "$tool" -o "$work/out" "$work/tall.csv"
row "binary, 5,000 x 10" "$work/game.csv" "$tool" -o "$work/out" "$work/game.csv"
# The floor of the 2 MB sheet: its outputs' bytes, as the run above wrote them, written
# by a program that does nothing else; short runs want many pairs.
"$tool" -o "$work/out" "$work/game.csv" >/dev/null 2>&1
bytes=$(cat "$work"/out/* | wc -c)
count=$((5 * runs)) row "floor: read the 5,000 x 10, write $bytes bytes" "$work/game.csv" \
  "$build/floor" "$work/game.csv" "$work/out/floor.bin" "$bytes"
# The same sheets as spreadsheets, where the build reads them; each row's "x copy" is to a
# copy of its own, smaller, file, so the CSV rows are the ones to set them against.
if [ -x "$build/make_workbook" ]; then
  "$build/make_workbook" "$work/sheet.csv" "$work/sheet.xlsx"
  "$build/make_workbook" "$work/sheet.csv" "$work/sheet.ods"
  "$build/make_workbook" "$work/game.csv" "$work/game.xlsx"
  row "binary, the first sheet as .xlsx" "$work/sheet.xlsx" "$tool" -o "$work/out" \
    "$work/sheet.xlsx"
  row "binary, the first sheet as .ods" "$work/sheet.ods" "$tool" -o "$work/out" \
    "$work/sheet.ods"
  row "binary, 5,000 x 10 as .xlsx" "$work/game.xlsx" "$tool" -o "$work/out" \
    "$work/game.xlsx"
fi
echo "processors: all = $all, two = $two; $runs pairs per row (the floor $((5 * runs)));" \
  "* = a load average above $busy at the row's start or end: measured under load"

#!/usr/bin/env bash
# Compares two builds of the tool on the benchmark's sheets and font (those of run.sh, and a
# sheet the size of a real game's, 5,000 identifiers by 10 languages): for every row, on
# every processor the process may use and then under taskset to two of them, the median
# time of each build, the median of the ratios after/before and the peak memory of each.
#
# The two builds are run in turn, before then after, PAIRS times, so that a machine busy
# with other work slows both alike; each ratio is that of one pair, taken a moment apart.
#
# Usage: bench/compare.sh BEFORE_TOOL AFTER_TOOL [PAIRS]   (9 pairs per row by default)
set -euo pipefail
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

usage() {
  echo "usage: bench/compare.sh BEFORE_TOOL AFTER_TOOL [PAIRS]" >&2
  exit 2
}
[ $# -eq 2 ] || [ $# -eq 3 ] || usage
pairs=${3:-9}
[[ $pairs =~ ^[1-9][0-9]*$ ]] || usage
for t in "$1" "$2"; do
  if [ ! -f "$t" ] || [ ! -x "$t" ]; then
    echo "bench/compare.sh: not an executable: $t" >&2
    exit 2
  fi
done
before=$(realpath "$1")
after=$(realpath "$2")

bench_build make_sheet make_metrics measure
bench_work
# About 2.4 MB of the mixed texts, where the fixed costs of a run weigh most; made before
# the others, so that bench_sheets warms it with them.
"$build/make_sheet" "$work/game.csv" 5000 10
bench_sheets
cat "$before" "$after" >/dev/null  # neither build pays for its first load from disk

# compare PREFIX... -- TOOL-ARGS...: "before-s after-s ratio before-KiB after-KiB" over the
# pairs, the times and the ratio medians, the memory the largest of each build's peaks.
compare() {
  local prefix=()
  while [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  shift
  local times_b=() times_a=() ratios=() peak_b=0 peak_a=0 r tb mb ta ma
  for ((i = 0; i < pairs; ++i)); do
    r=$(bench_tool "${prefix[@]}" -- "$before" "$@") || exit 1
    read -r tb mb _ <<<"$r"
    r=$(bench_tool "${prefix[@]}" -- "$after" "$@") || exit 1
    read -r ta ma _ <<<"$r"
    times_b+=("$tb")
    times_a+=("$ta")
    ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {print a / b}')")
    peak_b=$((mb > peak_b ? mb : peak_b))
    peak_a=$((ma > peak_a ? ma : peak_a))
  done
  echo "$(printf '%s\n' "${times_b[@]}" | median) $(printf '%s\n' "${times_a[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median) $peak_b $peak_a"
}

bench_processors
cpus=$(nproc)
printf '%-50s %5s %11s %11s %13s %12s %12s\n' "run (sheet size)" "CPUs" "time before" \
  "time after" "after/before" "peak before" "peak after"
line() {  # NAME CPUS RESULT
  local tb ta ratio mb ma
  read -r tb ta ratio mb ma <<<"$3"
  awk -v n="$1" -v c="$2" -v tb="$tb" -v ta="$ta" -v r="$ratio" -v mb="$mb" -v ma="$ma" 'BEGIN {
      printf "%-50s %5s %9.3f s %9.3f s %12.3fx %9.0f MB %9.0f MB\n",
        n, c, tb, ta, r, mb * 1024 / 1e6, ma * 1024 / 1e6 }'
}
row() {  # NAME SHEET TOOL-ARGS...
  local name=$1 sheet=$2
  shift 2
  local mb r
  mb=$(awk -v s="$(stat -c %s "$sheet")" 'BEGIN {printf "%.0f", s / 1e6}')
  r=$(compare -- "$@") || exit 1
  line "$name ($mb MB)" "$cpus" "$r"
  r=$(compare taskset -c "$two" -- "$@") || exit 1
  line "" 2 "$r"
}
row "binary (default)" "$work/sheet.csv" -o "$work/out" "$work/sheet.csv"
row "source (-s)" "$work/sheet.csv" -s -o "$work/out" "$work/sheet.csv"
row "indexed (-m)" "$work/sheet.csv" -m "$work/font.bin" -o "$work/out" "$work/sheet.csv"
row "binary, 1,000,000 x 8 texts of 5 bytes" "$work/short.csv" -o "$work/out" "$work/short.csv"
row "binary, 2,000,000 x 1" "$work/tall.csv" -o "$work/out" "$work/tall.csv"
row "binary, 5,000 x 10" "$work/game.csv" -o "$work/out" "$work/game.csv"
echo "processors: all = $all, two = $two; $pairs pairs per row"
echo "before: $before"
echo "after:  $after"

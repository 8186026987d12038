#!/usr/bin/env bash
# The conversion benchmark: builds the tool, generates a sheet of 200,000 identifiers by 8
# languages, and times the default run and the source output against `cat` of the same
# sheet (the floor: reading the input and writing as many bytes). Best of three runs each.
# Usage: bench/run.sh [IDENTIFIERS [LANGUAGES]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
ids=${1:-200000}
langs=${2:-8}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF \
  -DKORVANE_BENCHMARKS=ON >/dev/null
cmake --build "$build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sheet="$work/sheet.csv"
"$build/make_sheet" "$sheet" "$ids" "$langs"
size=$(stat -c %s "$sheet")
mkdir -p "$work/bin" "$work/src"

best() {  # best wall time and its peak memory over three runs of a command
  local best_t="" best_m=""
  for _ in 1 2 3; do
    read -r t m < <("$build/measure" "$@" 2>/dev/null | tail -n 1)
    if [ -z "$best_t" ] || awk "BEGIN{exit !($t < $best_t)}"; then best_t=$t; best_m=$m; fi
  done
  echo "$best_t $best_m"
}

cat "$sheet" >/dev/null  # warm the page cache
read -r cat_t cat_m < <(best sh -c "cat '$sheet' > '$work/copy.csv'")
read -r bin_t bin_m < <(best "$build/qel-korvane" -o "$work/bin" "$sheet")
read -r src_t src_m < <(best "$build/qel-korvane" -s -o "$work/src" "$sheet")

mb=$(awk "BEGIN{print $size / 1e6}")
report() {  # name seconds peak-KiB
  awk -v n="$1" -v t="$2" -v m="$3" -v mb="$mb" -v cat="$cat_t" -v size="$size" 'BEGIN{
    printf "%-14s %8.3f s %9.1f MB/s %8.1f x cat %9.1f MB peak %5.2f x sheet\n",
      n, t, mb / t, t / cat, m / 1024, m * 1024 / size }'
}
echo "sheet: $ids identifiers x $langs languages, $mb MB"
report "cat" "$cat_t" "$cat_m"
report "binary output" "$bin_t" "$bin_m"
report "source output" "$src_t" "$src_m"

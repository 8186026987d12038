# shellcheck shell=bash
# What run.sh and compare.sh share, sourced by both after `set -euo pipefail`: the build of
# the generators, the work directory, the sheets, the processors and one timed run of the
# tool. The generated files are the same for both scripts, so that a comparison measures
# what the benchmark measures.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# KORVANE_BENCH_BUILD names a release build directory of one's own to use instead (its
# tests are left as it was configured).
build="${KORVANE_BENCH_BUILD:-$root/build-bench}"
measure="$build/measure"

# bench_build [TARGET...]: a release build of the benchmarks in $build, of the targets
# named or of everything.
bench_build() {
  local tests=(-DKORVANE_TESTS=OFF)
  [ -n "${KORVANE_BENCH_BUILD:-}" ] && tests=()
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${tests[@]}" \
    -DKORVANE_BENCHMARKS=ON >/dev/null
  if [ $# -eq 0 ]; then
    cmake --build "$build" >/dev/null
  else
    cmake --build "$build" --target "$@" >/dev/null
  fi
}

# bench_work: $work, a fresh directory with an empty out/ in it, removed however the script
# ends (bash runs the EXIT trap on an error, on exit and on a fatal signal alike).
bench_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/out"
}

# bench_sheets: the sheets of the benchmark's rows and the font for the indexed run, then
# every sheet in $work read once, so that no timed run pays for bringing it into memory.
bench_sheets() {
  "$build/make_sheet" "$work/sheet.csv" 200000 8
  "$build/make_metrics" "$work/sheet.csv" "$work/font.bin"
  "$build/make_sheet" "$work/short.csv" 1000000 8 5
  "$build/make_sheet" "$work/tall.csv" 2000000 1
  cat "$work"/*.csv >/dev/null  # warm the page cache
}

# bench_processors: $all, the processors the process may use, and $two, the first two of
# them for the two-core rows.
# shellcheck disable=SC2034  # read by the scripts that source this file
bench_processors() {
  all=$(taskset -pc $$ | sed 's/.*: //')
  two=$(tr ',' '\n' <<<"$all" |
    awk -F- '{for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c}' | head -n 2 | paste -sd, -)
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# bench_tool PREFIX... -- TOOL ARGS...: "seconds peak-KiB" of one run of TOOL under PREFIX.
# The run writes every output (none is found unchanged and only compared) and starts with no
# dirty pages left by the command before: the system's writing them back, or freeing an
# earlier copy's blocks, would slow whichever command met it. A run that fails stops the
# script with the tool's messages, rather than its time being taken for a result.
bench_tool() {
  local prefix=()
  while [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  shift
  rm -rf "$work/out" && mkdir "$work/out"
  sync
  local result
  if ! result=$("${prefix[@]}" "$measure" "$@" 2>"$work/stderr" | tail -n 1); then
    echo "bench: failed: ${prefix[*]:+${prefix[*]} }$*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  echo "$result"
}

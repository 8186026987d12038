#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each one for a bounded time.
#   fuzz/run.sh [seconds per target, default 60] [target ...]   (default: every target)
# Each target starts from its seed corpus in fuzz/corpus/<target>/ (regression inputs
# included); what it learns goes to build-fuzz/corpus/<target>/, so the repository's corpus
# only changes by hand. Exits 1 when any target reports a finding; the input that caused it
# is left in build-fuzz/findings/<target>/. The targets run side by side, one per processor
# the script may use and at most four (each may take 2 GiB), and report in their order.
set -eu

seconds=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

mkdir -p "$build/logs"
generator=
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF >"$build/logs/configure.log" 2>&1 ||
  { cat "$build/logs/configure.log"; exit 1; }
cmake --build "$build" --target korvane_fuzzers -j 4 >"$build/logs/build.log" 2>&1 ||
  { cat "$build/logs/build.log"; exit 1; }

if [ $# -eq 0 ]; then
  set --
  for source in "$root"/fuzz/*_fuzzer.cc; do
    name=$(basename "$source" _fuzzer.cc)
    set -- "$@" "$name"
  done
fi

# Runs one target and writes its report lines to $build/logs/<target>.result; fails on a
# finding.
run_target() {
  local name=$1
  local seeds="$root/fuzz/corpus/$name"
  local work="$build/corpus/$name"
  local findings="$build/findings/$name"
  local log="$build/logs/$name.log"
  local result="$build/logs/$name.result"
  mkdir -p "$work" "$findings"
  [ -d "$seeds" ] || { echo "$name: no seed corpus in $seeds" >"$result"; return 1; }
  # The spreadsheet targets are built only where the build reads spreadsheets.
  [ -x "$build/${name}_fuzzer" ] ||
    { echo "$name: not built (no spreadsheet support)" >"$result"; return 0; }
  local status=0
  # A hang of ten seconds or an allocation past 2 GiB is a finding like a crash. The tool's
  # own console messages are discarded (-close_fd_mask); libFuzzer and the sanitizers
  # report on a stream of their own. Slow inputs (a metrics file of 57,344 glyphs) get less
  # of the time than fast ones.
  "$build/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -entropic_scale_per_exec_time=1 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1 ||
    status=$?
  local summary runs
  summary=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  if [ "$status" -ne 0 ]; then
    {
      echo "$name: FINDING (exit $status), see $log"
      grep -E 'ERROR|INVARIANT|SUMMARY|Test unit written' "$log" | head -n 20 || true
    } >"$result"
    return 1
  fi
  echo "$name: ok, ${runs:-?} runs in ${seconds} s; last: $summary" >"$result"
}

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
failed=0
running=0
for name in "$@"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
for name in "$@"; do
  cat "$build/logs/$name.result"
done
exit "$failed"

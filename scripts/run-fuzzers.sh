#!/usr/bin/env bash
# Bounded libFuzzer runs over every target of the fuzz build, each starting from its committed
# seed corpus (read only: new inputs go to a scratch folder). Prints the executions of each
# target; stops with a failure at the first crash, leak, timeout or sanitizer report, leaving
# the reproducing input in the scratch folder.
#
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET]   (default 25; FUZZ_BUILD_DIR, default build/fuzz)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-25}
build=$(realpath "${FUZZ_BUILD_DIR:-$root/build/fuzz}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-fuzz.XXXXXX")
# Known leaks of system libraries (see the file); a leak anywhere else fails the run.
export LSAN_OPTIONS="suppressions=$root/fuzz/leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
targets=(tile_render_fuzzer main_entry_fuzzer parsers_fuzzer render_job_fuzzer image_reader_fuzzer)

printf '%-22s %12s %8s %10s\n' target executions seconds exec/s
for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  if [ ! -x "$binary" ]; then
    echo "$target: not built in $build (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
    exit 1
  fi
  mkdir -p "$scratch/$target/new" "$scratch/$target/crashes"
  log=$scratch/$target/log
  status=0
  # The image reader's allocations happen inside system libraries built without frame
  # pointers; the slow unwinder gives their full stacks, which the suppressions match.
  unwind=
  [ "$target" = image_reader_fuzzer ] && unwind=fast_unwind_on_malloc=0
  (cd "$scratch/$target/crashes" &&
    ASAN_OPTIONS="${unwind}${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$scratch/$target/new" "$root/fuzz/corpus/$target") >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "$target: FAILED (exit $status); inputs and log in $scratch/$target" >&2
    exit 1
  fi
  printf '%-22s %12s %8s %10s\n' "$target" "${runs:-?}" "$seconds" "${rate:-?}"
done
rm -rf "$scratch"

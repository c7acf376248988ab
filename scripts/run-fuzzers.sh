#!/usr/bin/env bash
# Bounded libFuzzer runs over every target of the fuzz build, each starting from its committed
# seed corpus (read only: new inputs go to a scratch folder). Each target is one process on one
# thread, so FUZZ_JOBS of them run side by side (default: the processors this script may use),
# each for the whole time. Prints the executions of each target; a target stops at its first
# crash, leak, timeout or sanitizer report, and the run then fails, leaving the reproducing
# input in the scratch folder.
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

jobs=${FUZZ_JOBS:-$(nproc)}

for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "$target: not built in $build (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
    exit 1
  fi
done

# fuzz TARGET: one bounded run, its output in the target's log and its exit status beside it.
fuzz() {
  local target=$1 status=0 unwind=
  mkdir -p "$scratch/$target/new" "$scratch/$target/crashes"
  # The image reader's allocations happen inside system libraries built without frame
  # pointers; the slow unwinder gives their full stacks, which the suppressions match.
  [ "$target" = image_reader_fuzzer ] && unwind=fast_unwind_on_malloc=0
  (cd "$scratch/$target/crashes" &&
    ASAN_OPTIONS="${unwind}${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$scratch/$target/new" "$root/fuzz/corpus/$target") >"$scratch/$target/log" 2>&1 || status=$?
  echo "$status" >"$scratch/$target/status"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz "$target" &
done
wait

failed=0
printf '%-22s %12s %8s %10s\n' target executions seconds exec/s
for target in "${targets[@]}"; do
  log=$scratch/$target/log
  status=$(cat "$scratch/$target/status")
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "$target: FAILED (exit $status); inputs and log in $scratch/$target" >&2
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-22s %12s %8s %10s\n' "$target" "${runs:-?}" "$seconds" "${rate:-?}"
done
[ "$failed" -eq 0 ] || exit 1
rm -rf "$scratch"

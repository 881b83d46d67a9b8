#!/usr/bin/env bash
# under_load.sh [BUILD] [RUNS]: runs the tests of BUILD (default build) as the README's command
# does (ctest -j3), RUNS times in a row (default 3), while a parallel build of the whole project
# (-j2, with its tests) runs beside them over and over, and stops at the first failure. Shows
# whether the rows with a time bound keep their margin on two busy cores.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
runs=${2:-3}
scratch=$(mktemp -d)
# The load: a build of its own, started again as soon as it ends, in a process group of its own.
# shellcheck disable=SC2016 # the inner shell expands them
setsid bash -c 'while :; do
  rm -rf "$2"
  cmake -S "$1" -B "$2" -DBUILD_TESTING=ON >/dev/null 2>&1 && cmake --build "$2" -j2 >/dev/null 2>&1
done' load "$repo" "$scratch/build" &
loader=$!
stop() {
  kill -TERM -- "-$loader" 2>/dev/null || :
  wait "$loader" 2>/dev/null || :
  rm -rf "$scratch"
}
trap stop EXIT
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s)
  if ! ctest --test-dir "$build" -j3 --output-on-failure >"$scratch/run$run.log" 2>&1; then
    cat "$scratch/run$run.log"
    echo "under_load: run $run of $runs failed (load average: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    exit 1
  fi
  tail -n 3 "$scratch/run$run.log" | head -n 1
  echo "under_load: run $run of $runs passed in $(($(date +%s) - start)) s (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
done

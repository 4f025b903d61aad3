#!/usr/bin/env bash
# Runs every benchmark binary of a build directory.
set -euo pipefail
build_dir=${1:-build}
found=0
while IFS= read -r -d '' bin; do
  found=1
  echo "== $(basename "$bin")"
  "$bin" --benchmark_min_time=0.2
done < <(find "$build_dir/bench" -type f -executable -name 'bench_*' -print0 | sort -z)
[ "$found" -eq 1 ] || echo "no benchmarks built in $build_dir/bench"

#!/usr/bin/env bash
# Runs every benchmark binary of a build directory and the whole-game harness, writing their
# JSON into <build>/bench/results/ (one file per binary, game-harness.json for the harness).
set -euo pipefail
build_dir=${1:-build}
results="$build_dir/bench/results"
mkdir -p "$results"
found=0
while IFS= read -r -d '' bin; do
  found=1
  name=$(basename "$bin")
  echo "== $name"
  "$bin" --benchmark_min_time=0.2 --benchmark_out="$results/$name.json" \
    --benchmark_out_format=json
done < <(find "$build_dir/bench" -maxdepth 1 -type f -executable -name 'bench_*' -print0 | sort -z)
[ "$found" -eq 1 ] || echo "no benchmarks built in $build_dir/bench"
if [ -x "$build_dir/bench/game_harness" ]; then
  echo "== game_harness"
  "$build_dir/bench/game_harness" --out "$results/game-harness.json" >/dev/null
  echo "written: $results/game-harness.json"
fi

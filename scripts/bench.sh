#!/usr/bin/env bash
# Builds the benchmarks in Release (CMake preset "bench", in build-bench) and runs every one of
# them TORVANE_BENCH_REPETITIONS times (default 5), printing for each its median, mean, standard
# deviation and coefficient of variation; every repetition also goes to build-bench/bench.json.
# Then the sandbox's load run: 100 clients x 100 mixed requests, with its latency percentiles,
# errors and losses (TORVANE_LOAD_SKIP=1 leaves it out). Arguments go to the benchmark program,
# e.g. --benchmark_filter=Funding. Measure on a quiet machine: the figures of a loaded one say
# little.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
repetitions=${TORVANE_BENCH_REPETITIONS:-5}

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc 2>/dev/null || echo 2)"

"$root/build-bench/bench/torvane_bench" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$root/build-bench/bench.json" --benchmark_out_format=json \
    "$@"

if [[ "${TORVANE_LOAD_SKIP:-0}" != 1 ]]; then
    "$root/build-bench/bench/torvane_sandbox_load" --clients 100 --requests 100
fi

#!/usr/bin/env bash
# Builds the benchmarks and the start-up probes in Release (CMake preset "bench", in build-bench),
# runs every benchmark TORVANE_BENCH_REPETITIONS times (default 5), printing for each its median,
# mean, standard deviation and coefficient of variation (every repetition also goes to
# build-bench/bench.json), then measures the window's start-up and memory next to a bare Qt
# window under Xvfb, TORVANE_STARTUP_RUNS times each (default 10; scripts/startup_bench.sh).
# Arguments go to the benchmark program, e.g. --benchmark_filter=Funding. TORVANE_BENCH_PARTS
# picks "micro", "startup" or both (the default). TORVANE_STARTUP_COMPARE names a folder with
# the torvane_startup_probe and torvane_bare_window of another build, measured in the same run.
# Measure on a quiet machine: the figures of a loaded one say little.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
repetitions=${TORVANE_BENCH_REPETITIONS:-5}
parts=${TORVANE_BENCH_PARTS:-all}

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc 2>/dev/null || echo 2)"

if [ "$parts" != startup ]; then
    "$root/build-bench/bench/torvane_bench" \
        --benchmark_repetitions="$repetitions" \
        --benchmark_display_aggregates_only=true \
        --benchmark_out="$root/build-bench/bench.json" --benchmark_out_format=json \
        "$@"
fi
if [ "$parts" != micro ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$root/scripts/startup_bench.sh" "$root/build-bench" \
        "${TORVANE_STARTUP_RUNS:-10}" "${TORVANE_STARTUP_COMPARE:-}"
fi

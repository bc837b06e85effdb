#!/usr/bin/env bash
# Builds the benchmarks, the start-up probes and the sandbox's load run in Release (CMake preset
# "bench", in build-bench) and runs three parts:
# - micro: every benchmark TORVANE_BENCH_REPETITIONS times (default 5), printing for each its
#   median, mean, standard deviation and coefficient of variation (every repetition also goes to
#   build-bench/bench.json); arguments go to the benchmark program, e.g.
#   --benchmark_filter=Funding;
# - startup: the window's start-up and memory next to a bare Qt window under Xvfb,
#   TORVANE_STARTUP_RUNS times each (default 10; scripts/startup_bench.sh);
#   TORVANE_STARTUP_COMPARE names a folder with the torvane_startup_probe and torvane_bare_window
#   of another build, measured in the same run;
# - load: the sandbox under 100 clients x 100 mixed requests, with its latency percentiles,
#   errors and losses.
# TORVANE_BENCH_PARTS names the parts to run, e.g. "micro load" (all three by default).
# Measure on a quiet machine: the figures of a loaded one say little.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
repetitions=${TORVANE_BENCH_REPETITIONS:-5}
parts=${TORVANE_BENCH_PARTS:-all}

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc 2>/dev/null || echo 2)"

wants() { [[ "$parts" == all || " $parts " == *" $1 "* ]]; }

if wants micro; then
    "$root/build-bench/bench/torvane_bench" \
        --benchmark_repetitions="$repetitions" \
        --benchmark_display_aggregates_only=true \
        --benchmark_out="$root/build-bench/bench.json" --benchmark_out_format=json \
        "$@"
fi
if wants startup; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$root/scripts/startup_bench.sh" "$root/build-bench" \
        "${TORVANE_STARTUP_RUNS:-10}" "${TORVANE_STARTUP_COMPARE:-}"
fi
if wants load; then
    "$root/build-bench/bench/torvane_sandbox_load" --clients 100 --requests 100
fi

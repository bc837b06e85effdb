#!/usr/bin/env bash
# Installs what is missing, builds everything optimised (-O2 -g) with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the fuzz target for a bounded time, smoke-runs the benchmarks, then runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

jobs=$(nproc 2>/dev/null || echo 2)
build="$root/build-test"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_SANITIZE=ON \
    -DTORVANE_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

if [ -x "$root/scripts/fuzz.sh" ] || [ -f "$root/scripts/fuzz.sh" ]; then
    bash "$root/scripts/fuzz.sh" "${TORVANE_FUZZ_SECONDS:-30}"
fi

if [ -f "$root/bench/CMakeLists.txt" ]; then
    bench="$root/build-bench"
    cmake -G Ninja -S "$root" -B "$bench" -DCMAKE_BUILD_TYPE=Release -DTORVANE_BUILD_TESTS=OFF \
        -DTORVANE_BUILD_APP=OFF -DTORVANE_BUILD_SANDBOX=OFF -DTORVANE_BUILD_BENCH=ON
    cmake --build "$bench" -j "$jobs" --target torvane_bench
    # A smoke run: the figures that matter come from scripts/bench.sh on a quiet machine.
    "$bench/bench/torvane_bench" --benchmark_min_time=0.01 >/dev/null
    echo "benchmarks ran"
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

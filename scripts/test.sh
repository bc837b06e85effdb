#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything optimised (-O2 -g) with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (CMake preset "asan"), runs the
# fuzz target for a bounded time, then runs every test with CTest, a short pass of every benchmark
# among them (the figures come from scripts/bench.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/format.sh --check

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan
cmake --build --preset asan -j "$jobs"

bash scripts/fuzz.sh "${TORVANE_FUZZ_SECONDS:-30}"

ctest --preset asan -j "$jobs"

#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything optimised (-O2 -g) with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (CMake preset "asan"), runs the
# fuzz target for a bounded time, then runs every test with CTest; among them a short pass of every
# benchmark, one run of the start-up probes and a few seconds of the idle probes under Xvfb and a
# small load run (the figures come from scripts/bench.sh and scripts/idle_bench.sh), every
# screenshot set, a one-minute soak, and a parse of every script.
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

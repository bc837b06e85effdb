#!/usr/bin/env bash
# Builds the soak program (CMake preset "dev", in build) and leaves the whole window open against
# a sandbox of its own for MINUTES (default 60) on the offscreen platform, with its screens
# reloading on their own timers. Prints a sample every SAMPLE_SECONDS (default 30): resident
# memory, objects, timers, replies in flight and the requests the sandbox served since the last
# sample (a timer that piles up shows there); the lines are also kept in build/soak.txt.
# Usage: scripts/soak.sh [MINUTES [SAMPLE_SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)" --target torvane_soak
QT_QPA_PLATFORM=offscreen "$root/build/tests/torvane_soak" "${1:-60}" "${2:-30}" |
    tee "$root/build/soak.txt"
